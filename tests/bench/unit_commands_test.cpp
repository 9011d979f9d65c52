// Resets, modes and channels of the error units, and the orders of the hosts that name their port.
#include <cmath>
#include <cstring>

#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

// Thirteen digits, as many as a start sends with command 02h, such as "0010000000083" in the
// Orders tests.
constexpr char kZeroCounts[] = "0000000000000";

class UnitCommands : public BusTest {};

TEST_F(UnitCommands, ClearsEndWithAZeroStartUnlessThereIsATerminalProtocol) {
    // To FFh, the address of every unit, the frames are sent twice each; to a single unit, 41h
    // plus its position, they are sent once.
    const std::string clear_all = Frame(0xFF, 0x0C);
    const std::string zero_all = Frame(0xFF, 0x02, kZeroCounts);
    Check({
        {CALL(ErrorClear(0, kBusCom)), {Frame(0x41, 0x0C), Frame(0x41, 0x02, kZeroCounts)}},
        {CALL(Error_Clear(kBusCom)), {clear_all, clear_all, zero_all, zero_all}},
        {CALL(Error_Reset(kBusCom)), Twice(zero_all)},
        Refused(CALL(Error_Clear(kMissingCom))),
    });
    // Uses up the tries of the clear command. The zero start is sent all the same, but the call
    // reports the failure.
    line.drop_replies = 3;
    EXPECT_FALSE(ErrorClear(1, kBusCom));
    EXPECT_EQ(line.TakeSent().back(), Frame(0x42, 0x02, kZeroCounts));

    // With a terminal protocol set, the clear goes out alone, without the zero start after it.
    SetTerminalVersion(1);
    Check({
        {CALL(ErrorClear(1, kBusCom)), {Frame(0x42, 0x0C)}},
        {CALL(Error_Clear(kBusCom)), Twice(clear_all)},
    });
}

TEST_F(UnitCommands, TripModes) {
    // Entry n belongs to type n + 1. The first character is the command and the rest its data:
    // type 10, "630", is command 36h with the data "30".
    const std::vector<std::string> modes{"=0",  "=1", "=2", "C1", "C0", "D0", "D1", "D2", "D3", "630",
                                         "631", "D4", "=3", "=4", "=5", "=6", "=7", "=8", "=9", "=@"};
    for (int type = 1; const std::string& mode : modes) {
        // `type++` sits inside the call, so the numbering holds only as long as Check runs a row's
        // call once.
        Check({{CALL(TripModeEn(type++, 2, kBusCom)), {Frame(0x43, mode[0], mode.substr(1))}}});
    }
    Check({Refused(CALL(TripModeEn(0, 2, kBusCom))), Refused(CALL(TripModeEn(21, 2, kBusCom)))});
}

TEST_F(UnitCommands, Modes) {
    const std::string read_times = Frame(0x42, 0x22);
    // Position 0 means every unit for AutoSub and VoltFall but the first unit for SetMeterType,
    // which takes 255 for all. VoltFall sends three fields of six digits, the first two in tenths:
    // 7000 is held to 6000 and sent as 060000, and 12.34 is cut to 000123.
    // PulseTimeCalculate_Start sends 7, 2, 4 as "742", and only the "4" when its third argument is
    // 5.
    Check({
        {CALL(AutoSub(0, kBusCom)), {Frame(0xFF, 0x42)}},
        {CALL(AutoSub_Reset(0, kBusCom)), Twice(Frame(0xFF, 0x31))},
        {CALL(AutoSub_Reset(2, kBusCom)), {Frame(0x43, 0x31)}},
        {CALL(SetMeterType(0, 12, kBusCom)), {Frame(0x41, 0x53, "12")}},
        {CALL(SetMeterType(255, 3, kBusCom)), {Frame(0xFF, 0x53, "3")}},
        {CALL(VoltFall(kBusCom, 0, 50, 100, 3)), {Frame(0xFF, 0x2E, "000500001000000003")}},
        {CALL(VoltFall(kBusCom, 1, 7000, 12.34, 3)), {Frame(0x42, 0x2E, "060000000123000003")}},
        Refused(CALL(VoltFall(kBusCom, 1, -0.01, 1, 3))),
        Refused(CALL(VoltFall(kBusCom, 1, 1, INFINITY, 3))),
        Refused(CALL(VoltFall(kBusCom, 1, 1, 1, -3))),
        {CALL(PulseTimeCalculate_Start(1, 7, 2, 4, kBusCom)), {Frame(0x42, 0x21, "742")}},
        {CALL(PulseTimeCalculate_Start(0, 7, 5, 4, kBusCom)), {Frame(0xFF, 0x21, "4")}},
        // The checksum, 6Ah, is the low byte of the third number.
        {CALL(PulseTimeCalculate_Read(&out.number, out.text, 1, kBusCom)),
         {read_times},
         Hex("31 33 01 02 03"),
         "1:2:874|3"},
        {CALL(PulseTimeCalculate_Read(&out.number, out.text, 1, kBusCom)), {read_times}, "10abc", "|0"},
        {CALL(PulseTimeCalculate_Read(&out.number, out.text, 1, kBusCom)), {read_times}, "1xabc", "", false},
    });
}

TEST_F(UnitCommands, CommandsOfTheHostsChoosing) {
    // The host picks address and command, and gets the raw reply frame back. A frame to FFh
    // expects no reply, so its text is empty. A leading # is not sent itself: "#0102" goes out as
    // the data "03", and "#" alone as "00". Silence takes three tries and gives RECV_BAD; data of
    // 250 characters is refused unsent.
    Check({
        {CALL(ErrorComm(kBusCom, 0x50, 0x61, "ab", out.text)),
         {Frame(0x50, 0x61, "ab")},
         sim::kAck,
         Hex("01 50 06 06 06 17")},
        {CALL(ErrorComm(kBusCom, 0xFF, 0x61, "#", out.text)), {Frame(0xFF, 0x61, "00")}, sim::kAck, ""},
        {CALL(ErrorComm(kBusCom, 0x50, 0x61, "", out.text)), Thrice(Frame(0x50, 0x61)), kSilence, "RECV_BAD",
         false},
        {CALL(ErrorComm1(kBusCom, 0x50, 0x61, "#0102")), {Frame(0x50, 0x61, "03")}},
        Refused(CALL(ErrorComm1(kBusCom, 0x50, 0x61, std::string(250, 'x').c_str()))),
    });
}

TEST_F(UnitCommands, CircuitsAndChannels) {
    // In the frames written out, the length counts from 01 to 17 and the sum covers command and
    // data: 11 + 32 = 43. Set_CWChl sends the character one below its number up to 3, so 0 becomes
    // "/", but 4 goes as "4". Set_485_Channel with 1 first sends "1" to all units and then "0" to
    // the one chosen; Set_485_ChannelS skips the first step. A failed Trip_Read sets its number to
    // -1.
    Check({
        {CALL(IO_Read(out.text, kBusCom)), {"FE FE FE FE FE 01 41 06 39 39 17"}, " 110", "110"},
        {CALL(IO_Read(out.text, kBusCom)), Thrice(Frame(0x41, 0x39)), kSilence, "", false},
        {CALL(Trip_Read(&out.number, 0, kBusCom)), {Frame(0x41, 0x3E)}, "2", "2"},
        {CALL(Trip_Read(&out.number, 1, kBusCom)), {Frame(0x42, 0x3E)}, "x", "-1", false},
        {CALL(Trip_Read(&out.number, 1, kBusCom)), Thrice(Frame(0x42, 0x3E)), kSilence, "-1", false},
        Refused(CALL(Trip_Read(&out.number, 1, kMissingCom))),
        {CALL(SelectCircuit(2, kBusCom)), {"FE FE FE FE FE 01 41 07 11 32 43 17"}},
        {CALL(CutNeutral(0, kBusCom)), {"FE FE FE FE FE 01 42 08 2F 30 31 90 17"}},
        {CALL(SetRefClock(1, kBusCom)), {"FE FE FE FE FE 01 A9 03 06 09 17 0D"}},
        {CALL(SetRefClock(2, kBusCom)), {"FE FE FE FE FE 01 A9 03 08 0B 17 0D"}},
        {CALL(SetRefClock(0, kBusCom)), {"FE FE FE FE FE 01 A9 03 07 0A 17 0D"}},
        {CALL(Set_Pulse_Channel(0, 8, kBusCom)), {Frame(0xFF, 0x11, "8")}},
        {CALL(Set_CWChl(0, kBusCom)), {Frame(0x41, 0x36, "/")}},
        {CALL(Set_CWChl(3, kBusCom)), {Frame(0x41, 0x36, "2")}},
        {CALL(Set_CWChl(4, kBusCom)), {Frame(0x41, 0x36, "4")}},
        {CALL(Set_CWPhase(2, kBusCom)), {Frame(0x41, 0x3C, "2")}},
        {CALL(Search_mark(0, kBusCom)), {Frame(0xFF, 0x07)}},
        {CALL(Search_mark_Result(0, kBusCom)), {Frame(0x41, 0x08)}, "1"},
        {CALL(Set_485_Channel(2, 1, kBusCom)), {Frame(0xFF, 0x10, "1"), Frame(0x43, 0x10, "0")}},
        {CALL(Set_485_Channel(2, 3, kBusCom)), {Frame(0x43, 0x10, "1")}},
        {CALL(Set_485_Channel(0, 1, kBusCom)), {Frame(0xFF, 0x10, "0")}},
        {CALL(Set_485_ChannelS(2, 1, kBusCom)), {Frame(0x43, 0x10, "0")}},
    });
}

TEST_F(UnitCommands, TheReferenceClockTakesOnlyAWholeAcknowledgement) {
    const std::vector<std::string> thrice = Thrice("FE FE FE FE FE 01 A9 03 06 09 17 0D");
    Check({{CALL(SetRefClock(1, kBusCom)), thrice, sim::kNak, kNoOutput, false}});
    // Three damaged replies, one for each try. With fewer, a later try would succeed and hide
    // whether damage is noticed.
    for (int sim::Line::*fault : {&sim::Line::corrupt_replies, &sim::Line::truncate_replies}) {
        line.*fault = 3;
        Check({{CALL(SetRefClock(1, kBusCom)), thrice, sim::kAck, kNoOutput, false}});
    }
    // An acknowledgement that is right up to its last byte, 16h where the units' frames end in
    // 17h. It must not count as one.
    line.Script(std::vector(3, Hex("01 A9 06 06 06 16")));
    Check({{CALL(SetRefClock(1, kBusCom)), thrice, sim::kAck, kNoOutput, false}});
}

// A reply takes a millisecond.
TEST_F(UnitCommands, Waits) {
    // One number per frame sent: the time that follows it, made of the reply's millisecond and the
    // pause of the call itself. Frames to FFh get no reply, so only the pause is left for them.
    EXPECT_THAT(Pauses([] { ErrorClear(1, kBusCom); }), ElementsAre(1 + 10, 1));
    EXPECT_THAT(Pauses([] { Error_Clear(kBusCom); }), ElementsAre(100, 100 + 200, 100, 100));
    EXPECT_THAT(Pauses([] { Error_Reset(kBusCom); }), ElementsAre(1, 0));
    EXPECT_THAT(Pauses([] { AutoSub_Reset(0, kBusCom); }), ElementsAre(500, 500));
    EXPECT_THAT(Pauses([] { AutoSub_Reset(1, kBusCom); }), ElementsAre(1 + 100));
    EXPECT_THAT(Pauses([] { Set_485_Channel(2, 1, kBusCom); }), ElementsAre(50, 1));
    EXPECT_THAT(Pauses([] { SelectCircuit(2, kBusCom); }), ElementsAre(1 + 1000));
    bus.payload = sim::kNak;
    // Refused three times, the command is repeated at once, and the second that follows an
    // accepted SelectCircuit is not spent.
    EXPECT_THAT(Pauses([] { SelectCircuit(2, kBusCom); }), ElementsAre(1, 1, 1));
}

TEST_F(UnitCommands, APortClosedBetweenTwoFramesFailsTheCall) {
    ASSERT_TRUE(AutoSub(1, kBusCom));
    // The frame to all units is followed by a pause of 50 ms, so closing at 20 ms falls between
    // the two frames. The call must fail there and neither open the port again nor send the second
    // frame.
    Post(0.02, [] { Dll_Port_Close(); });
    Check({{CALL(Set_485_Channel(2, 1, kBusCom)), {Frame(0xFF, 0x10, "1")}, sim::kAck, kNoOutput, false}});
}

class Orders : public BusTest {
protected:
    // The order functions return these numbers in place of a true or false, so the rows below give
    // them as the expected result.
    static constexpr int kSuccess = -1;
    static constexpr int kFailure = 2;

    // Runs `call` on an answer record, and copies the texts that it set to `out`.
    static int Answered(Outputs& out, const std::function<int(qk_answer*)>& call) {
        // Both texts start with the marker, so a field that the call did not set can be told from
        // one that it set to an empty text.
        qk_answer answer{TextBuffer::kUntouched, TextBuffer::kUntouched};
        const int result = call(&answer);
        std::strcpy(*out.text, answer.first);
        std::strcpy(*out.text2, answer.second);
        return result;
    }

    // The default port name is that of the units' line, whose frames Check compares.
    static int Order(Outputs& out, int order, int position, const char* port = "COM5") {
        return Answered(out,
                        [&](qk_answer* answer) { return ErrorOrder_gFun(port, order, position, 0, answer); });
    }

    static int Circles(Outputs& out, int position, const char* port = "COM5") {
        return Answered(out, [&](qk_answer* answer) {
            // This function gets only the first text and not the whole record, so the second keeps
            // its marker. 10 and 83 are sent as "0010000000083".
            return ErrorCircles_gFun(port, position, 10, 83, 0, &answer->first, 0);
        });
    }

    static int Pulses(Outputs& out, int mode, int position) {
        return Answered(
            out, [&](qk_answer* answer) { return ErrorPules_gFun("COM5", mode, position, 0, 0, answer); });
    }
};

TEST_F(Orders, EachNumberHasItsCommandAndAnswer) {
    // Where a call sets both texts, a bar stands between them. In order 2 the reply's first digit
    // becomes the second text and the rest counts thousandths: "0012345" gives 12.345 and 0.
    // Elsewhere "6" reports success and "15" failure. Order 13 sends nothing but still needs a
    // port that exists. Only the number in a port's name matters, cut to a byte: "abc261" is 261 -
    // 256 = 5, the same port as COM5.
    Check({
        {CALL(Order(out, 2, 0)), {Frame(0x41, 0x03)}, "0012345", "12.345|0", kSuccess},
        {CALL(Order(out, 2, 1)), {Frame(0x42, 0x03)}, "0abcdef", "15|", kFailure},
        {CALL(Order(out, 3, 0)), {Frame(0xFF, 0x04)}, "", "6", kSuccess},
        {CALL(Order(out, 4, 0)), {Frame(0xFF, 0x07)}, "", "6", kSuccess},
        {CALL(Order(out, 5, 0)), {Frame(0x41, 0x08)}, "1", "6", kSuccess},
        {CALL(Order(out, 6, 0)), {Frame(0xFF, 0x09)}, "", "6", kSuccess},
        {CALL(Order(out, 7, 1)), Thrice(Frame(0x42, 0x09)), sim::kNak, "15", kFailure},
        {CALL(Order(out, 8, 0)), {Frame(0x41, 0x0A)}, "0", "15", kFailure},
        {CALL(Order(out, 9, 0)), {Frame(0xFF, 0x0B)}, "", "6", kSuccess},
        {CALL(Order(out, 10, 1)),
         {Frame(0xFF, 0x10, "1"), Frame(0x42, 0x10, "0")},
         sim::kAck,
         kNoOutput,
         kSuccess},
        {CALL(Order(out, 11, 1)), {Frame(0x42, 0x10, "1")}, sim::kAck, kNoOutput, kSuccess},
        {CALL(Order(out, 12, 1)), {}, "", kNoOutput, kFailure},
        {CALL(Order(out, 13, 1)), {}, "", kNoOutput, kSuccess},
        {CALL(Order(out, 16, 0)), {Frame(0x41, 0x11, "8")}, sim::kAck, "6", kSuccess},
        {CALL(Order(out, 17, 0, "abc261")), {Frame(0x41, 0x11, "0")}, sim::kAck, "6", kSuccess},
        {CALL(Order(out, 13, 1, "COM99")), {}, "", kNoOutput, kFailure},
        {CALL(Order(out, 13, 1, "COM")), {}, "", kNoOutput, kFailure},
        {CALL(Pulses(out, 2, 1)), {Frame(0x42, 0x0A)}, "1", "6|", kSuccess},
        {CALL(Pulses(out, 2, 0)), {Frame(0x41, 0x0A)}, "0", "15|", kFailure},
        {CALL(Pulses(out, 1, 1)), {}, "1", kNoOutput, kFailure},
    });
}

TEST_F(Orders, AStartStaysOnThePortThatTheErrorUnitsHave) {
    // Makes the port exist that the second row names as COM3.
    Com(kSourceCom);
    // The first row gives the units COM5; the second names COM3, yet its frame is expected on the
    // units' line. The name is still checked, so COM99 fails. A start that gets no answer reports
    // "21", not the "15" of the other orders.
    Check({
        {CALL(Circles(out, 1)), Thrice(Frame(0x42, 0x02, "0010000000083")), kSilence, "21", kFailure},
        {CALL(Circles(out, 0, "COM3")), {Frame(0xFF, 0x02, "0010000000083")}, "", "6", kSuccess},
        {CALL(Circles(out, 0, "COM99")), {}, "", kNoOutput, kFailure},
    });
}

// The clock-test board is spoken to at 9600 baud and the optical sign-on at 300: a start through the
// source's port name that follows them on the units' line goes out at the units' own settings.
TEST_F(Orders, AStartGoesOutAtTheUnitsSettingsWhoeverUsedTheirLineLast) {
    ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,N,8,1;");
    // The units hear only 19200 baud, so a start sent at the settings of the last user would get
    // no acknowledgement and fail.
    bus.listens_at = sim::LineSettings{19200};
    Com(kSourceCom);
    const struct {
        const char* name;
        std::function<void()> use;
    } last_users[] = {
        {"clock test", [] { Clock_Test_Start(1, 10, kBusCom); }},
        {"sign-on", [] { Read_SerialNumber(TextBuffer{}, 0, kBusCom); }},
    };
    for (const auto& [name, use] : last_users) {
        SCOPED_TRACE(name);
        // Makes this line the one that the error units hold, before another user changes its
        // settings.
        ASSERT_TRUE(Error_Start(1, 10, 83, kBusCom));
        use();
        // Drops what the preparation wrote, so that the one write left to check is the start
        // itself.
        line.writes.clear();
        Outputs out;
        EXPECT_EQ(Circles(out, 1, "COM3"), kSuccess);
        EXPECT_EQ(out.Written(), "6");
        ASSERT_THAT(line.writes, SizeIs(1));
        EXPECT_EQ(line.writes[0].settings, sim::LineSettings{19200});
    }
}

TEST_F(Orders, AnErrorOutlivesTheReadOfAnotherPosition) {
    qk_answer first{}, second{};
    // The digit in front is not part of the error: "1000100" reads as 000100 thousandths, 0.100.
    bus.payload = "1000100";
    ErrorOrder_gFun("COM5", 2, 1, 0, &first);
    bus.payload = "2000200";
    ErrorOrder_gFun("COM5", 2, 2, 0, &second);
    // Checked only after the second read, which must not have overwritten the text that the first
    // answer refers to.
    EXPECT_STREQ(first.first, "0.100");
    EXPECT_STREQ(second.first, "0.200");
}

}  // namespace
}  // namespace qkcom
