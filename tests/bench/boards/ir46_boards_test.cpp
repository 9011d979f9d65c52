// The boards of the IR46 edition.
#include <cmath>

#include "foundation/serial/port_registry.h"
#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

using Ir46Boards = BusTest;

TEST_F(Ir46Boards, CommonBoard) {
    Check({
        {CALL(Set485State(2, kBusCom)), {Frame(0x41, 0x41, "2")}},
        {CALL(SetCarrierChannelState(3, 1, kBusCom)), {Frame(0x41, 0x36, "21")}},
        {CALL(SetCarrierChannelState(4, 1, kBusCom)), {Frame(0x41, 0x36, "41")}},
        Refused(CALL(SetCarrierChannelState(0, 1, kBusCom))),
        {CALL(SetCarrierPhase(2, kBusCom)), {Frame(0x41, 0x3C, "2")}},
        {CALL(SetMeterHookState(2, kBusCom)), {Frame(0x41, 0x50, "2")}},
        {CALL(SetEvenHarmonicAndDCWave(2, kBusCom)), {Frame(0x41, 0x54, "2")}},
        {CALL(SelectNullCiruit(2, kBusCom)), {Frame(0x41, 0x56, "2")}},
        {CALL(SetMeterPhase(2, kBusCom)), {Frame(0x41, 0x57, "2")}},
        {CALL(SetVoltTestPower(2, kBusCom)), {Frame(0x41, 0x69, "2")}},
        {CALL(SetVoltTestType(2, kBusCom)), {Frame(0x41, 0x6A, "2")}},
        {CALL(ConnectRCoil(2, kBusCom)), {Frame(0x41, 0x74, "2")}},
        {CALL(SetGroundFault(2, kBusCom)), {Frame(0x41, 0x77, "2")}},
        {CALL(SetShortTimeOverCurrent(2, kBusCom)), {Frame(0x41, 0x78, "2")}},
        {CALL(ShortTimeOverCurrent_Start(kBusCom)), {Frame(0x41, 0x78)}},
    });
}

TEST_F(Ir46Boards, TheStandardMeterChangesEvenWithoutAnAnswer) {
    Check({
        {CALL(TransferStdMeter(1, kBusCom)), {Frame(0x41, 0x5E, "1")}},
        {CALL(TransferStdMeter(10, kBusCom)), Thrice(Frame(0x41, 0x5E, ":")), kSilence, kNoOutput, false},
        Refused(CALL(TransferStdMeter(11, kBusCom))),
        Refused(CALL(TransferStdMeter(-1, kBusCom))),
    });
    EXPECT_EQ(Ports().StdMeterIndex, 10);
}

TEST_F(Ir46Boards, CoilBoardsAreSwitchedInTurnUntilOneIsSilent) {
    const auto coil = [](int address) { return Frame(address, 0x74, "1"); };
    Check({{CALL(ConnectRCoil_old(1, kBusCom)), {coil(0x0A), coil(0x0B), coil(0x0C)}}});
    EXPECT_NEAR(Duration([] { ConnectRCoil_old(1, kBusCom); }), 3 * 0.05, 0.01);
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(ConnectRCoil(1, kMissingCom)); }), 0.5, 0.01);

    bus.absent = {0x0B};
    Check({{CALL(ConnectRCoil_old(1, kBusCom)),
            {coil(0x0A), coil(0x0B), coil(0x0B), coil(0x0B)},
            sim::kAck,
            kNoOutput,
            false}});
}

TEST_F(Ir46Boards, PositionSettings) {
    Check({
        {CALL(Change485Channel(0, 2, kBusCom)), {Frame(0x41, 0x36, "2")}},
        {CALL(TemperatureControl_8ch(1, 3, 25.25, kBusCom)), {Frame(0x42, 0x60, Hex("33 00FC"))}},
        Refused(CALL(TemperatureControl_8ch(1, 3, -0.1, kBusCom))),
        Refused(CALL(TemperatureControl_8ch(1, 3, NAN, kBusCom))),
        {CALL(SetTripFeedback(0, 2, kBusCom)), Twice(Frame(0xFF, 0x75, "2"))},
        {CALL(SetCircuitState(0, 2, kBusCom)), Twice(Frame(0xFF, 0xC3, "2"))},
        {CALL(PulseSamplingStart(0, kBusCom)), {Frame(0x41, 0xC1, "0")}},
        {CALL(PulseSamplingStop(1, kBusCom)), {Frame(0x42, 0xC1, "1")}},
    });
}

TEST_F(Ir46Boards, PositionReads) {
    const std::string temperatures = Frame(0x42, 0x46);
    const std::string bypass = Frame(0x42, 0x51);
    Check({
        {CALL(TemperatureRead_8ch(out.text, 1, kBusCom)),
         {temperatures},
         Hex("00FA 0100 0000"),
         "25.0,25.6,0.0,"},
        {CALL(TemperatureRead_8ch(out.text, 1, kBusCom)), {temperatures}, Hex("00FA 01"), "", false},
        {CALL(PulseSamplingRead(out.text, 1, kBusCom)), {Frame(0x42, 0xC2)}, Hex("00 11 FF"), "0,17,255"},
        {CALL(ReadByPassState(1, kBusCom)), {bypass}, "2", kNoOutput, 2},
        {CALL(ReadByPassState(1, kBusCom)), {bypass}, "11", kNoOutput, -1},
        {CALL(ReadByPassState(1, kBusCom)), Thrice(bypass), kSilence, kNoOutput, -1},
    });
}

}  // namespace
}  // namespace qkcom
