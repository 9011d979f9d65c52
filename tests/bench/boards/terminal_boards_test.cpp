// The routing of the terminal under test, the patrol of its CTs, the 12-channel boards and the test module.
#include <climits>

#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

using TerminalBoards = BusTest;

TEST_F(TerminalBoards, SupplyAndRouting) {
    Check({
        {CALL(SetTerminalMeterPower(1, 2, kBusCom)), {Frame(0x40, 0x7F, Hex("01 32"))}},
        {CALL(SetTerminalMeterPowerVoltType(2, kBusCom)), {Frame(0x41, 0x80, "2")}},
        {CALL(TerminalMeterTypeTranfer2019(2, kBusCom)), {Frame(0x41, 0xD3, "2")}},
        {CALL(TerminalMeterTypeTranfer2022(2, 1, kBusCom)), {Frame(0x43, 0x53, "1")}},
        {CALL(TerminalMeterTypeTranfer2022(0, 1, kBusCom)), Twice(Frame(0xFF, 0x53, "7"))},
        {CALL(Terminal485CanTransfer2019(2, kBusCom)), {Frame(0x41, 0xD4, "2")}},
        {CALL(Terminal485Transfer_Kelo(2, kBusCom)), {Frame(0x41, 0x64, "2")}},
        {CALL(Terminal485CanTransfer2022(0, 2, kBusCom)), Twice(Frame(0xFF, 0xBF, "2"))},
        {CALL(SetBranchTypes(2, kBusCom)), {FrameFourFE(0x41, 0xD7, "2")}},
    });
}

TEST_F(TerminalBoards, Patrol) {
    Check({
        {CALL(PatrolCircuitTransfer(2, kBusCom)), {Frame(0x41, 0xBB, "2")}},
        {CALL(ReadPatrolCircuitState(out.text, 1, kBusCom)), {FrameFourFE(0x42, 0xD6)}, Hex("31 00"), "10"},
        {CALL(SetFSUState(2, 0, kBusCom)), {Frame(0x41, 0xBB, "2")}},
        {CALL(SetTerminalFirstSideState(2, 1, kBusCom)), {Frame(0x42, 0xBC, "2")}},
        {CALL(SetTerminalSecondSideState(2, 1, kBusCom)), {Frame(0x42, 0xBD, "2")}},
        {CALL(SetSecondSideTransRatio(10, 1, kBusCom)), {Frame(0x42, 0xBE, ":")}},
        Refused(CALL(SetSecondSideTransRatio(208, 1, kBusCom))),
        Refused(CALL(SetFSUState(-1, 1, kBusCom))),
        {CALL(SetPatrolBoxLoopState(2, 0, kBusCom)), Twice(FrameFourFE(0xFF, 0xBB, "2"))},
        {CALL(SetPatrolBoxLoopState(2, -1, kBusCom)), {FrameFourFE(0x41, 0xBB, "2")}},
        {CALL(SetPatrolBoxSide1State(2, -1, kBusCom)), {FrameFourFE(0x40, 0xBC, "2")}},
        {CALL(SetPatrolBoxSide2State(2, 3, kBusCom)), {FrameFourFE(0x44, 0xBD, "2")}},
        {CALL(SetPatrolBoxCTRatio(2, 3, kBusCom)), {FrameFourFE(0x44, 0xBE, "2")}},
    });
}

TEST_F(TerminalBoards, TwelvePositionsShareABoard) {
    const auto all_of = [](int address) { return Frame(address, 0xCD, "02"); };
    Check({
        {CALL(SetFSState_12chl(48, 12, 2, kBusCom)), {Frame(0x42, 0xCD, "<2")}},
        {CALL(SetFSState_12chl(48, 13, 2, kBusCom)), {Frame(0x43, 0xCD, "12")}},
        {CALL(SetVoltState_12chl(48, 1, 2, kBusCom)), {Frame(0x44, 0xCD, "12")}},
        {CALL(SetVoltState_12chl(25, 0, 2, kBusCom)), {all_of(0x44), all_of(0x45), all_of(0x46)}},
        {CALL(SetFSState_12chl(0, 0, 2, kBusCom)), {}},
        Refused(CALL(SetFSState_12chl(INT_MAX, 0, 2, kBusCom))),
        Refused(CALL(SetFSState_12chl(48, -12, 2, kBusCom))),
        Refused(CALL(SetVoltState_12chl(48, 187 * 12 + 1, 2, kBusCom))),
        {CALL(SetFSState_12chl_new(3, 1, kBusCom)), {Frame(0x44, 0x02, "1", 3)}},
        {CALL(SetVoltState_12chl_new(0, 1, kBusCom)), Twice(Frame(0xFF, 0x01, "1", 3))},
    });
}

TEST_F(TerminalBoards, ASilentBoardDoesNotKeepTheOthersFromSwitching) {
    StartLog();
    bus.absent = {0x42};
    const std::string first = Frame(0x42, 0xCD, "01");
    Check({{CALL(SetFSState_12chl(24, 0, 1, kBusCom)),
            {first, first, first, Frame(0x43, 0xCD, "01")},
            sim::kAck,
            kNoOutput,
            false}});
    EXPECT_THAT(TakeLog(), Contains("SetFSState_12chl=error1"));
}

TEST_F(TerminalBoards, TestModuleSettings) {
    Check({
        {CALL(ConnectRealModuleToTerminalOutside(1, 2, kBusCom)), {"FD FD FD FD FD 02 42 07 30 32 62 17"}},
        {CALL(ConnectRealModuleToTerminalInside(0, 2, kBusCom)), {FrameFD(0x41, 0x31, "2")}},
        {CALL(ConnectVirualModuleToTerminalOutside(1, 2, kBusCom)), {FrameFD(0x42, 0x32, "2")}},
        {CALL(DisConnectVirualModuleToTerminalOutside(1, 2, kBusCom)), {FrameFD(0x42, 0x33, "2")}},
        {CALL(ReadRealModulePowerChannel(1, 2, kBusCom)), {FrameFD(0x42, 0x34, "2")}},
        {CALL(ConnectResistanceToTerminalOutside(1, 2, kBusCom)), {FrameFD(0x42, 0x36, "2")}},
        {CALL(DisConnectResistanceToTerminalOutside(1, 2, kBusCom)), {FrameFD(0x42, 0x37, "2")}},
        {CALL(ReadResistanceTerminalOutside(1, 2, kBusCom)), {FrameFD(0x42, 0x38, "2")}},
        {CALL(RealModulePowerlossStart(1, 2, kBusCom)), {FrameFD(0x42, 0x42, Hex("02"))}},
        {CALL(SteadyLoadAbilityStart(1, 2, 3, kBusCom)), {FrameFD(0x42, 0x43, Hex("32 03"))}},
        {CALL(TransientLoadAbilityStart(1, 2, 3, kBusCom)), {FrameFD(0x42, 0x44, Hex("32 03"))}},
        {CALL(SetErrorCalculatorAddress(3, kBusCom)), Twice(FrameFD(0xFF, 0x47, Hex("44")))},
        Refused(CALL(SetErrorCalculatorAddress(INT_MAX, kBusCom))),
        {CALL(SetSignalLosserChannel(1, 2, 3, 4, kBusCom)), {FrameFD(0x42, 0x48, "234")}},
        {CALL(BackupChannelControl(1, 2, 3, kBusCom)), {FrameFD(0x42, 0x49, "23")}},
        {CALL(ModuleDistanceTypeControl(1, 2, kBusCom)), {FrameFD(0x42, 0x4A, "2")}},
        {CALL(ExitTerminalPowertest(0, kBusCom)), Twice(FrameFD(0xFF, 0x4B))},
        {CALL(ExitTerminalLoadAbilityTest(0, kBusCom)), Twice(FrameFD(0xFF, 0x4C))},
        {CALL(SetPowerMeasurePhase(1, 2, kBusCom)), {FrameFD(0xAA, 0x06, "2")}},
        {CALL(SetPowerMeasurePhase(0, 2, kBusCom)), Twice(FrameFD(0xFF, 0x06, "2"))},
    });
}

TEST_F(TerminalBoards, TestModuleReads) {
    const std::string version = FrameFD(0x42, 0x2F);
    const std::string voltages = FrameFD(0x42, 0x46, Hex("32 03"));
    Check({
        {CALL(ReadModuleSoftwareVersion(out.text, out.text2, 1, kBusCom)),
         {version},
         "123456789A",
         "1234567|.89"},
        {CALL(ReadModuleSoftwareVersion(out.text, out.text2, 1, kBusCom)), Thrice(version), kSilence, "|",
         false},
        {CALL(RealModulePowerlossRead(out.text, 1, 2, 3, kBusCom)),
         {FrameFD(0x42, 0x45, Hex("32 03"))},
         Hex("03E8 FFFF"),
         "1.000,65.535"},
        {CALL(LoadAbilityVoltRead(out.text, 1, 2, 3, kBusCom)), {voltages}, Hex("03E8 0B"), "", false},
        {CALL(LoadAbilityVoltRead(out.text, 1, 2, 256, kBusCom)), {}, kSilence, "", false},
        // Their result is whether the module answered, and none may at the broadcast address.
        {CALL(ReadRealModulePowerChannel(190, 2, kBusCom)), {}, kSilence, kNoOutput, false},
        {CALL(ReadResistanceTerminalOutside(190, 2, kBusCom)), {}, kSilence, kNoOutput, false},
    });
}

}  // namespace
}  // namespace qkcom
