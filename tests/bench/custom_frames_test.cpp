// Frames of the host's own making.
#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

// Runs calls that take frames, or parts of them, as hex text against a simulated line, then
// compares the bytes sent, the text returned and the pauses taken. One family completes a frame
// from position, command and data; the other sends a whole frame and hands back the raw reply.
// Scripted replies, faults and noise are set on the fixture's line before the call that is to meet
// them. TakeSent empties the record of frames, so a later count starts from zero.
class CustomFrames : public BusTest {};

TEST_F(CustomFrames, AreCompletedAndJudged) {
    // The length byte counts from 01 to 17, and the sum covers command and data. Position 1
    // becomes address 0x42, which is 0x41 + 1, and 190 becomes 0xFF; 191 would overflow the byte.
    // 500 digits are 250 bytes, and six of framing make 256, one more than the length byte holds.
    // Half a byte of data is refused too. Frames to 0xFF go out three times and succeed without a
    // reply.
    Check({
        {CALL(ErrorMeterCustomComm(1, "03", "", kBusCom)), {"FE FE FE FE FE 01 42 06 03 03 17"}},
        {CALL(ErrorMeterCustomComm(0, "6a", "3132", kBusCom)),
         {Frame(0x41, 0x6A, "12")},
         sim::kNak,
         kNoOutput,
         false},
        {CALL(ErrorMeterCustomComm(255, "03", "", kBusCom)), Thrice(Frame(0xFF, 0x03))},
        {CALL(ErrorMeterCustomComm(1, "FF", "", kBusCom)), Thrice(Frame(0x42, 0xFF)), kSilence},
        Refused(CALL(ErrorMeterCustomComm(191, "03", "", kBusCom))),
        Refused(CALL(ErrorMeterCustomComm(1, "03", "1", kBusCom))),
        Refused(CALL(ErrorMeterCustomComm(1, "03", std::string(500, '1').c_str(), kBusCom))),
        {CALL(ErrorMeterCustomComm_BackData(out.text, 2, "FDFDFDFDFD", "02", "0A", "31", kBusCom)),
         {FrameFD(0x43, 0x0A, "1")},
         "ab",
         "6162"},
        {CALL(ErrorMeterCustomComm_BackData(out.text, 190, "FEFEFEFE", "01", "0A", "", kBusCom)),
         Thrice(FrameFourFE(0xFF, 0x0A)), "", ""},
        {CALL(ErrorMeterCustomComm_BackData(out.text, 2, "FE", "01", "0A", "", kMissingCom)),
         {},
         "",
         "",
         false},
    });
}

TEST_F(CustomFrames, AReplyOfTheWrongLengthIsNone) {
    // The first reply claims seven bytes but has six, so the receive waits for more until the gap.
    // The third is whole and counts, although its preamble is FD and the request's was FE.
    line.Script({Hex("01 42 07 06 06 17"), "", Hex("FD FD 01 42 06 06 06 17")});
    TextBuffer payload;
    // Twice 0.1 s before each receive, which ends at a gap, the time-out or a whole frame; 0.2 s after a
    // failure.
    EXPECT_THAT(Pauses([&] { ErrorMeterCustomComm_BackData(payload, 1, "FE", "01", "03", "", kBusCom); }),
                ElementsAre(200 + 302 + 200, 200 + 501 + 200, 200 + 1));
    // The payload is what stands between length and sum, here the one byte 06.
    EXPECT_EQ(payload.Text(), "06");
    EXPECT_THAT(Pauses([] { ErrorMeterCustomComm(255, "03", "", kBusCom); }), ElementsAre(300, 300, 300));
}

// The time-out runs from the moment the request has crossed the line, however long it took at the bus's rate.
TEST_F(CustomFrames, ALongFrameAtALowRateIsAnswered) {
    // 400 digits are 200 bytes. With six of framing and five FE, 211 bytes of ten bits take about
    // 0.88 s at 2400 baud, longer than the 0.5 s which the silent try above waits.
    ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=2400,N,8,1;");
    line.paced = true;
    const std::string data(400, '1');
    EXPECT_TRUE(ErrorMeterCustomComm(1, "03", data.c_str(), kBusCom));
    EXPECT_THAT(line.TakeSent(), SizeIs(1));
}

TEST_F(CustomFrames, AReplyWithABadSumOrEndIsNone) {
    // A fault spoils three replies, as many as one call has tries.
    const std::vector<std::pair<const char*, std::function<void()>>> faults{
        {"corrupt", [&] { line.corrupt_replies = 3; }},
        {"cut short", [&] { line.truncate_replies = 3; }},
        {"wrong end", [&] { line.Script(std::vector<sim::Bytes>(3, Hex("FE FE 01 42 06 06 06 16"))); }},
    };
    for (const auto& [name, apply] : faults) {
        SCOPED_TRACE(name);
        apply();
        EXPECT_FALSE(ErrorMeterCustomComm(1, "03", "", kBusCom));
        // The first call has used up the three faults. Without new ones the second call would get
        // a good reply at once.
        apply();
        TextBuffer payload;
        EXPECT_FALSE(ErrorMeterCustomComm_BackData(payload, 1, "FE", "01", "03", "", kBusCom));
        EXPECT_EQ(payload.Text(), "");
        EXPECT_THAT(line.TakeSent(), SizeIs(6));
    }
}

TEST_F(CustomFrames, AReplyFromAnotherAddressIsNone) {
    // Position 2 is address 0x43, so the intact reply from 0x42 costs a try, and "cd" from the
    // second one is returned as 6364.
    line.Script({sim::BusFrame(1, 0x42, "ab"), sim::BusFrame(1, 0x43, "cd")});
    TextBuffer payload;
    EXPECT_TRUE(ErrorMeterCustomComm_BackData(payload, 2, "FE", "01", "0A", "", kBusCom));
    EXPECT_EQ(payload.Text(), "6364");
    EXPECT_THAT(line.TakeSent(), SizeIs(2));
}

TEST_F(CustomFrames, WholeFramesGoOutAsTheyAre) {
    const std::string frame = "01 42 06 03 03 17";
    // The raw reply comes back with its preamble, unlike the payload of the calls above. An odd
    // last digit makes CustomCmdComm refuse the text, while CustHexComm drops it and sends the
    // rest.
    Check({
        {CALL(CustomCmdComm(out.text, frame.c_str(), 1, false, kBusCom)),
         {frame},
         sim::kAck,
         "FEFE014206060617"},
        {CALL(CustomCmdComm(out.text, frame.c_str(), 1, true, kBusCom)), {frame}, sim::kAck, ""},
        {CALL(CustomCmdComm(out.text, "01 02 03", 1, false, kBusCom)), {"01 02 03"}, "", "", false},
        Refused(CALL(CustomCmdComm(out.text, "010", 1, false, kBusCom))),
        {CALL(CustHexComm("014206030317F", "2400,E,8,1", out.text, 0, kBusCom, 1)),
         {frame},
         sim::kAck,
         "FEFE014206060617"},
        {CALL(CustHexComm("014206030317", "2400", out.text, 101, kBusCom, 1)),
         {frame},
         sim::kAck,
         kNoOutput,
         false},
    });
    // The last two writes are those of CustHexComm. Full settings take effect for their call; the
    // bare "2400" leaves the rate at 9600.
    EXPECT_EQ(line.writes.rbegin()[1].settings.baud, 2400);
    EXPECT_EQ(line.writes.back().settings.baud, 9600);
}

TEST_F(CustomFrames, ABabblingLineFillsNoMoreThanTheTransferLimit) {
    // The line keeps talking, so no gap ends the receive and only the limit can do so before the
    // allowance of 3600 is spent.
    line.babble = sim::Bytes(7, '\x02');
    TextBuffer reply;
    EXPECT_LT(Duration([&] { CustomCmdComm(reply, "01", 3600, false, kBusCom); }), 10);
    // Two hex digits stand for one byte.
    EXPECT_EQ(reply.Text().size(), 2 * 4096u);
}

TEST_F(CustomFrames, BoardCommandsHaveThreeTriesOrOne) {
    const std::string frame = FrameFD(0x50, 0x61, "1");
    const std::string to_all = FrameFD(0xFF, 0x61, "1");
    // Here the address is passed as it is, not as a position. HexComm tries three times and
    // HexComm2 once. To 0xFF HexComm sends twice and succeeds unanswered, whereas HexComm2 sends
    // once and reports failure.
    Check({
        {CALL(HexComm(kBusCom, 2, 0x50, 0x61, "FDFDFDFDFD", "31", out.text)),
         {frame},
         sim::kAck,
         "025006060617"},
        {CALL(HexComm(kBusCom, 2, 0x50, 0x61, "FDFDFDFDFD", "31", out.text)), Thrice(frame), kSilence,
         "RECV_BAD", false},
        {CALL(HexComm2(kBusCom, 2, 0x50, 0x61, "FDFDFDFDFD", "31", out.text)),
         {frame},
         kSilence,
         "RECV_BAD",
         false},
        {CALL(HexComm(kBusCom, 2, 0xFF, 0x61, "FDFDFDFDFD", "31", out.text)), Twice(to_all), "", ""},
        {CALL(HexComm2(kBusCom, 2, 0xFF, 0x61, "FDFDFDFDFD", "31", out.text)), {to_all}, "", "", false},
        {CALL(HexComm(kBusCom, 2, 0x50, 0x61, "FD", "313", out.text)), {}, "", "", false},
    });
}

}  // namespace
}  // namespace qkcom
