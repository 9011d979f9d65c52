// The links of the error units and the boards, and the run lamp.
#include <functional>

#include "foundation/links/bus/board_link.h"
#include "foundation/links/bus/err_unit_link.h"
#include "foundation/links/bus/run_state.h"
#include "foundation/links/modbus/source_link.h"
#include "tests/sim/instruments/bus.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using sim::BusFrame;
using sim::kAck;
using sim::kNak;

class BusLink : public BenchTest {
protected:
    BusLink() { OpenErrUnitPort(kBusCom); }

    static std::optional<Bytes> Send(const BusRequest& request) {
        return ErrUnit_SendFrame(HandleOf(Ports().ErrUnitPort), ErrUnitFrame(request));
    }

    sim::Line& line = Com(kBusCom);
};

TEST_F(BusLink, ReplyLengthFollowsKindAddressAndCommand) {
    const struct {
        BusRequest request;
        std::size_t size;
    } cases[] = {
        {{1, 0x44, 0x03}, 12}, {{2, 0x44, 0x03}, 10}, {{1, 0x44, 0x04}, 6},  {{2, 0x44, 0x0B}, 15},
        {{1, 0x40, 0x03}, 6},  {{1, 0xA9, 0x28}, 6},  {{1, 0xB2, 0x28}, 23}, {{1, 0x44, 0xA1}, 6},
    };
    for (const bool enveloped_source : {false, true}) {
        SourceLink().EncryptEnabled = enveloped_source;
        for (const auto& [request, size] : cases) {
            const Bytes reply = BusFrame(request.Kind, request.Addr, Bytes(size - 5, '\x06'));
            line.Script({Hex("FE FD") + reply + "more"});
            EXPECT_EQ(Send(request), reply);
            EXPECT_THAT(line.TakeSent(), ElementsAre(testing::StartsWith(
                                             request.Kind == 2 ? "FD FD FD FD FD 02" : "FE FE FE FE FE 01")));
        }
    }
    SetTerminalVersion(1);
    line.Script({BusFrame(1, 0x44, "123456")});
    EXPECT_THAT(Send({1, 0x44, 0xA1}), testing::Optional(SizeIs(11)));
}

TEST_F(BusLink, BadRepliesCostATry) {
    const Bytes refusal = BusFrame(1, 0x42, kNak);
    line.Script({refusal, Hex("01 42 06 06 07 17"), BusFrame(1, 0x42, kAck), refusal});
    EXPECT_TRUE(Send({1, 0x42, 0x0C}));
    EXPECT_TRUE(Send({1, 0x42, 0x02})) << "this command tolerates a refusal";
    EXPECT_THAT(line.TakeSent(), SizeIs(3 + 1));

    EXPECT_NEAR(Duration([] { EXPECT_FALSE(Send({1, 0x42, 0x0C})); }), 3 * 0.505, 0.005);
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(Send({1, 0x42, 0x11})); }), 3 * 3.0, 0.005);
}

// A unit that answered late answers into the wait of the next device asked. Its reply is passed over and the
// same try goes on to take the asked device's own; alone, it is no reply at all.
TEST_F(BusLink, ReplyFromAnotherAddressIsPassedOverWithinTheTry) {
    const PortHandle port = HandleOf(Ports().ErrUnitPort);
    const auto unit = [&] { return ErrUnit_SendFrame(port, ErrUnitFrame({1, 0x55, 0x03})); };
    const auto clock_board = [&] {
        return ErrUnit_SendClockFrame(port, ErrUnitFrame({1, kClockBoard, 0x03}));
    };
    const struct {
        std::function<std::optional<Bytes>()> read;
        int asked;
        int tries;
    } cases[] = {{unit, 0x55, 3}, {clock_board, kClockBoard, 1}};
    const Bytes late = Hex("FE FE") + BusFrame(1, 0x46, "1 00500");
    for (const bool enveloped_source : {false, true}) {
        SourceLink().EncryptEnabled = enveloped_source;
        for (const auto& [read, asked, tries] : cases) {
            const Bytes own = BusFrame(1, asked, "2 00123");
            line.Script({late + own});
            EXPECT_EQ(read(), own) << asked;
            EXPECT_THAT(line.TakeSent(), SizeIs(1)) << asked;

            line.Script(std::vector(tries, late));
            EXPECT_EQ(read(), std::nullopt) << asked;
            EXPECT_THAT(line.TakeSent(), SizeIs(tries)) << asked;
        }
    }
}

TEST_F(BusLink, ClockBoardHasItsOwnRules) {
    const PortHandle port = OpenCommPortIndex("2400,N,8,1", kBusCom);
    const auto send = [&](std::uint8_t command) {
        return ErrUnit_SendClockFrame(port, ErrUnitFrame({1, kClockBoard, command}));
    };
    line.Script(std::vector(3, BusFrame(1, 0xA9, kNak)));
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(send(0x02)); }), 2 * 0.1, 0.005);
    EXPECT_EQ(line.writes.front().settings.baud, 9600);
    EXPECT_FALSE(send(0x03));
    EXPECT_THAT(line.TakeSent(), SizeIs(3 + 1));
}

// The lamp listens at the bus's rate, whatever rate the clock-test board was last spoken to at, and the bus
// stays at it for the commands that follow.
TEST_F(BusLink, LampIsToldAtTheBussRate) {
    ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,N,8,1;");
    ASSERT_TRUE(OpenErrUnitPort(kBusCom));
    ErrUnit_SendClockFrame(HandleOf(Ports().ErrUnitPort), ErrUnitFrame({1, kClockBoard, 0x0C}));
    line.writes.clear();
    line.Script({BusFrame(1, 0x41, kAck), BusFrame(1, 0x41, kAck)});
    SetRunState(Lamp::OutputOn);
    SetRunState(Lamp::OutputOff);
    ASSERT_THAT(line.writes, SizeIs(2));
    EXPECT_EQ(line.writes[0].settings.baud, 19200);
    EXPECT_EQ(line.writes[1].settings.baud, 19200);
    EXPECT_EQ(line.settings.baud, 19200);
}

// The lamp talks on a line that holds another device's settings. A host call nested in the pause that gives
// them back has the last word: its settings stand whole, not with the other device's rate.
TEST_F(BusLink, LampGivesBackNoRateOverAHostsNewSettings) {
    ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,N,8,1;");
    line.Script({BusFrame(1, 0x41, kAck)});
    Post(0.15, [] { Read_SerialNumber(TextBuffer{}, 0, kBusCom); });
    SetRunState(Lamp::OutputOn);
    ASSERT_THAT(line.writes, SizeIs(3));
    EXPECT_EQ(line.writes[0].settings.baud, 19200);
    EXPECT_EQ(line.settings, (sim::LineSettings{300, platform::Parity::Even, 7}));
}

// A long frame at a low rate is still crossing the line when the unit's time to answer would run out.
TEST_F(BusLink, TheWaitForAReplyStartsOnceTheRequestHasLeftTheLine) {
    ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=2400,N,8,1;");
    line.paced = true;
    line.Add<sim::Bus>();
    const std::string text(249, 'x');
    EXPECT_TRUE(SetErrDisplay(1, kBusCom, text.c_str()));
    ASSERT_THAT(line.writes, SizeIs(1));
    EXPECT_EQ(line.writes[0].settings.baud, 2400);
}

TEST_F(BusLink, BoardReplyComesWithoutItsWakeUpBytes) {
    line.Script({Hex("FF FF"), Hex("01 41 07 10 00 11 17"), Hex("FF FF 01 41 07 10 00 10 17")});
    EXPECT_EQ(BoardCommand(kBusCom, kFiveFE, {1, 0x41, 0x10, "1"}).Hex, "01410710001017");
    EXPECT_THAT(line.TakeSent(), testing::AllOf(SizeIs(3), Each("FE FE FE FE FE 01 41 07 10 31 41 17")));
    EXPECT_EQ(Ports().SourcePort, Ports().ErrUnitPort);
}

// A board that answered late answers into the wait of the next board asked.
TEST_F(BusLink, BoardReplyFromAnotherAddressIsPassedOver) {
    const Bytes own = Hex("FF 01 43 07 10 00 10 17");
    const Bytes late = Hex("FF FF 01 42 08 10 00 01 11 17");
    line.Script({late + own, late, late, late});
    EXPECT_EQ(BoardCommand(kBusCom, kFiveFE, {1, 0x43, 0x10, "1"}).Hex, "01430710001017");
    EXPECT_NEAR(Duration([] {
                    EXPECT_FALSE(BoardCommandOnce(kBusCom, kFiveFE, {1, 0x43, 0x10, "1"}));
                }),
                0.5, 0.005);
    EXPECT_FALSE(BoardCommandByIndex(kBusCom, kFiveFE, {1, 0x44, 0x10, "1"}));
    EXPECT_THAT(line.TakeSent(), SizeIs(1 + 1 + 3));
}

TEST_F(BusLink, BroadcastIsTrueOnlyWhenItWasWritten) {
    const BusRequest to_all{1, kBroadcast, 0x0C};
    EXPECT_EQ(Send(to_all), "");
    EXPECT_DOUBLE_EQ(Duration([&] { EXPECT_TRUE(BoardCommand(kBusCom, kFourFE, to_all)); }), 0.2);
    EXPECT_FALSE(BoardCommandOnce(kBusCom, kFourFE, to_all));
    EXPECT_THAT(line.TakeSent(), SizeIs(1 + 2 + 1));

    line.unplugged = true;
    EXPECT_FALSE(Send(to_all));
    EXPECT_FALSE(BoardCommand(kBusCom, kFourFE, to_all));
}

TEST_F(BusLink, LampThatHasAnsweredOnceIsNeverGivenUp) {
    line.Script({BusFrame(1, 0x41, kAck)});
    SetRunState(Lamp::OutputOff);
    EXPECT_THAT(line.TakeSent(), ElementsAre("FE FE FE FE FE 01 41 07 33 31 64 17"));
    SetRunState(Lamp::OutputOn);
    SetRunState(Lamp::OutputOn);
    EXPECT_THAT(line.TakeSent(), SizeIs(2 * 3));
}

TEST_F(BusLink, MissingLampIsAskedOnceAndStillMirrored) {
    SetRunState(Lamp::OutputOn);
    SetRunState(Lamp::Alarm);
    EXPECT_THAT(line.TakeSent(), SizeIs(3));
    EXPECT_EQ(FileText("ParaState.ini"), "[BenchPara]\r\nRunstate=3\r\n");
    EXPECT_EQ(GetAlarmLedState(), 3);
}

// On a bench of two lines an output may come before any error-unit command, and the lamp is then asked on the
// source's line, where it cannot answer.
TEST_F(BusLink, LampSilentOnTheSourcesLineIsAskedAgainOnTheBus) {
    Dll_Port_Close();
    sim::Line& source_line = Com(kSourceCom);
    ASSERT_TRUE(OpenSourcePort(kSourceCom));
    source_line.TakeSent();
    SetRunState(Lamp::OutputOn);
    SetRunState(Lamp::OutputOff);
    EXPECT_THAT(source_line.TakeSent(), SizeIs(3));

    line.Add<sim::Bus>();
    ASSERT_TRUE(OpenErrUnitPort(kBusCom));
    SetRunState(Lamp::OutputOn);
    SetRunState(Lamp::OutputOff);
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("FE FE FE FE FE 01 41 07 33 32 65 17", "FE FE FE FE FE 01 41 07 33 31 64 17"));
    EXPECT_THAT(source_line.TakeSent(), IsEmpty());

    // Each line's answer is remembered when the ports are opened again.
    Dll_Port_Close();
    ASSERT_TRUE(OpenSourcePort(kSourceCom));
    source_line.TakeSent();
    SetRunState(Lamp::OutputOn);
    EXPECT_THAT(source_line.TakeSent(), IsEmpty());
    ASSERT_TRUE(OpenErrUnitPort(kBusCom));
    SetRunState(Lamp::OutputOff);
    EXPECT_THAT(line.TakeSent(), ElementsAre("FE FE FE FE FE 01 41 07 33 31 64 17"));
}

}  // namespace
}  // namespace qkcom
