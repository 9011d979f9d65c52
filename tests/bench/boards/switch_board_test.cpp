// The positions' switch boards, in their old and newer forms.
#include <cmath>

#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

using SwitchBoard = BusTest;

TEST_F(SwitchBoard, OldBoardsCarryStatesAsBits) {
    Check({
        {CALL(SetFSState(1, kBusCom, "10100000")), {"FE FE FE FE FE 01 42 07 A2 05 A7 17"}},
        {CALL(SetFSState(0, kBusCom, "0000000110")), {Frame(0x41, 0xA2, Hex("80"))}},
        {CALL(SetFSState(1, kBusCom, nullptr)), {Frame(0x42, 0xA2, Hex("00"))}},
        {CALL(SetFCState(2, kBusCom, "011,3")), {Frame(0x43, 0xA4, Hex("03 06"))}},
        {CALL(SetFCState(2, kBusCom, "1")), {Frame(0x43, 0xA4, Hex("00 01"))}},
        {CALL(GetFSState(out.text, 2, kBusCom)), {Frame(0x43, 0xA1)}, Hex("83"), "11000001"},
        {CALL(GetFCState(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xA3)}, Hex("FF 06"), "01100000"},
        {CALL(GetFCState(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xA3)}, sim::kNak, kNoOutput, false},
        {CALL(GetFCStateP(out.text, 2, kBusCom)),
         {Frame(0x43, 0xB9)},
         Hex("0102030405060AFF"),
         "0102030405060AFF"},
        {CALL(SetPulseState(0, 3, 1, kBusCom)), {Frame(0x41, 0xA6, Hex("03"))}},
        {CALL(SetPulseState(1, 3, 2, kBusCom)), {Frame(0x42, 0xA7, Hex("03"))}},
    });
}

TEST_F(SwitchBoard, NewerBoardsCarryStatesAsDigits) {
    SetTerminalVersion(2);
    const auto set = [](const char* data) { return Frame(0x42, 0xA2, data); };
    Check({
        {CALL(SetFSState(1, kBusCom, "11110")), {set("000")}},
        {CALL(SetFSState(1, kBusCom, "00001")), {set("010")}},
        {CALL(SetFSState(1, kBusCom, "101")), {set("100"), set("210"), set("300"), set("410")}},
        {CALL(SetFSState(1, kBusCom, "1010")), Thrice(set("100")), sim::kNak, kNoOutput, false},
        {CALL(GetFSState(out.text, 2, kBusCom)), {Frame(0x43, 0xA1)}, "111100", "00000000"},
        {CALL(GetFSState(out.text, 2, kBusCom)), {Frame(0x43, 0xA1)}, "000011", "11111111"},
        {CALL(GetFSState(out.text, 2, kBusCom)), {Frame(0x43, 0xA1)}, "101000", "01011100"},
        {CALL(GetFCState(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xA3)}, "0120019", "011001"},
        {CALL(GetFCState(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xA3)}, "010", kNoOutput, false},
        {CALL(GetFCState(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xA3)}, "0120", kNoOutput, false},
        {CALL(GetFCStateP(out.text, 2, kBusCom)), {FrameFourFE(0x43, 0xB9)}, Hex("30 00 FF"), "48,0,255"},
        {CALL(SetPulseState(1, 3, 2, kBusCom)), {Frame(0x42, 0xA6, "30")}},
        {CALL(SetPulseState(0, 3, 0, kBusCom)), Twice(Frame(0xFF, 0xA6, "31"))},
    });
}

TEST_F(SwitchBoard, SettingsOverTheErrorUnitLink) {
    const std::string longest(249, 'x');
    Check({
        {CALL(SetRS485On(1, 12, kBusCom)), {Frame(0x42, 0xA0, "12")}},
        {CALL(SetCTState(0, -2, kBusCom)), {Frame(0x41, 0xA8, "-2")}},
        {CALL(SetVoltState(1, 2, 34, kBusCom)), {Frame(0x42, 0xAA, "234")}},
        {CALL(SetVoltState2020(1, 10, kBusCom)), {Frame(0x42, 0x50, "10")}},
        {CALL(SetVoltState2020(0, 2, kBusCom)), Twice(Frame(0xFF, 0x50, "2"))},
        {CALL(ChangeMeterInterface(1, kBusCom, 2)), {Frame(0x42, 0x4B, "2")}},
        {CALL(ChangeMeterInterface(1, kBusCom, 3)), {Frame(0x42, 0x4B)}},
        {CALL(ResultDisplay(1, kBusCom, 0)), {Frame(0x42, 0x4C, "0")}},
        {CALL(ResultDisplay(1, kBusCom, -1)), {Frame(0x42, 0x4C)}},
        {CALL(SetErrDisplay(1, kBusCom, longest.c_str())), {Frame(0x42, 0x2D, longest)}},
        Refused(CALL(SetErrDisplay(1, kBusCom, (longest + 'x').c_str()))),
        {CALL(SetPWMState(1, 12, kBusCom)), {Frame(0x42, 0xB1, "12")}},
        {CALL(SetCheckDCState(1, 12, kBusCom)), {Frame(0x42, 0xB2, "12")}},
        {CALL(SetFCAddVolt(1, 12, kBusCom)), {Frame(0x42, 0xB4, "12")}},
        {CALL(SetDCOutType(1, 12, kBusCom)), {Frame(0x42, 0xB6, "12")}},
        {CALL(SetFSPulse(1, 2, 3, 255, kBusCom)), {Frame(0x42, 0xB8, Hex("02 03 FF"))}},
    });
    EXPECT_THAT(Pauses([] { SetVoltState2020(0, 2, kBusCom); }), ElementsAre(10, 0));
}

TEST_F(SwitchBoard, SettingsOverTheBoardLink) {
    Check({
        {CALL(SetFSStateCust(1, 2, 3, 4, kBusCom)), {Frame(0x42, 0xA2, "234")}},
        {CALL(SetFSStateCust(0, 2, 3, 4, kBusCom)), Twice(Frame(0xFF, 0xA2, "234"))},
        {CALL(SetFCState2020(0, 2, 3, kBusCom)), {FrameFourFE(0x41, 0xA4, "23")}},
        {CALL(SetFCStateCust(0, 2, 207, kBusCom)), {FrameFourFE(0x41, 0xA4, Hex("32 FF"))}},
        {CALL(SetPulseStateCust(1, 3, 0, kBusCom)), {Frame(0x42, 0xA6, "31")}},
        {CALL(SetDCVoltMeasureTest(0, 2, 3, kBusCom)), Twice(FrameFourFE(0xFF, 0xB2, "23"))},
        {CALL(SetDCOutType2022(2, 1, 2, 10, 255, kBusCom)), {Frame(0x43, 0xB6, Hex("31 0A 32 FF"))}},
        {CALL(SetDCOutType2022(0, 1, 2, 3, 4, kBusCom)), Twice(Frame(0xFF, 0xB6, Hex("31 03 32 04")))},
        {CALL(PT100Transfer2022(0, 2, 3, kBusCom)), Twice(Frame(0xFF, 0xBA, "23"))},
    });
}

// Cut to eight bits, they would switch something that the host did not ask for.
TEST_F(SwitchBoard, DigitsAndBytesOutsideTheirFieldsAreNotSent) {
    Check({
        Refused(CALL(SetFSPulse(1, 2, 3, 256, kBusCom))),
        Refused(CALL(SetFCState(1, kBusCom, "11,256"))),
        Refused(CALL(SetFCState(1, kBusCom, "11,4294967297"))),
        Refused(CALL(SetPulseState(1, -1, 1, kBusCom))),
        Refused(CALL(SetEveryProPulse(1, 256, 2, 3, 4, kBusCom))),
        Refused(CALL(SetEveryProPulse2020(1, 208, 4, 120, 2, 30, kBusCom))),
        Refused(CALL(SetEveryProPulse2020(1, 3, 4, 120, 2, 256, kBusCom))),
        Refused(CALL(SetFCStateCust(1, 2, 208, kBusCom))),
        Refused(CALL(SetDCOutType2022(2, 1, 2, 256, 4, kBusCom))),
    });
}

TEST_F(SwitchBoard, ProgrammedPulses) {
    const auto program = [](int address, const char* data) { return Frame(address, 0xA5, Hex(data)); };
    Check({
        {CALL(SetProPulse(1, 0x0203, 4, 6, kBusCom)), {program(0x41, "01 0203 04 06")}},
        {CALL(SetEveryProPulse(7, 1, 0x0203, 4, 6, kBusCom)), {program(0x48, "01 0203 04 06")}},
        Refused(CALL(SetProPulse(1, 0x10000, 4, 6, kBusCom))),
        // 1000 * 30 is a multiple of 500; 8571 * 30 is not, and 625 rounds to the even ten.
        {CALL(SetEveryProPulse2020(0, 3, 4, 120, 2, 30, kBusCom)), {program(0x41, "34 33 0078 03E8 1E")}},
        {CALL(SetEveryProPulse2020(2, 3, 4, 7, 1, 30, kBusCom)), {program(0x43, "34 33 0007 217A 32")}},
        {CALL(SetEveryProPulse2020(2, 3, 4, 96, 1, 30, kBusCom)), {program(0x43, "34 33 0060 026C 32")}},
        Refused(CALL(SetEveryProPulse2020(2, 3, 4, 0, 1, 30, kBusCom))),
        Refused(CALL(SetEveryProPulse2020(2, 3, 4, 1, 2, 30, kBusCom))),
        {CALL(SetEveryProPulse2022(1, 2, 3, 0x0405, 0x0607, 8, kBusCom)),
         {program(0x42, "33 32 0405 0607 08")}},
        {CALL(SetEveryProPulseCust(0, 2, 3, 0x0405, 0x0607, 8, kBusCom)),
         Twice(program(0xFF, "33 32 0405 0607 08"))},
    });
}

TEST_F(SwitchBoard, PwmLevels) {
    Check({
        {CALL(SetPWMPara(1, 5, 0, kBusCom)), {Frame(0x42, 0xB0, Hex("00 7F 7F"))}},
        {CALL(SetPWMPara(1, 0.136, 0, kBusCom)), {Frame(0x42, 0xB0, Hex("00 FF FF"))}},
        {CALL(SetPWMPara(1, -10, 0, kBusCom)), {Frame(0x42, 0xB0, Hex("03 00 00"))}},
        {CALL(SetPWMPara(1, 9.84, 0, kBusCom)), {Frame(0x42, 0xB0, Hex("00 00 00"))}},
        {CALL(SetPWMPara(1, 21.25, 2, kBusCom)), {Frame(0x42, 0xB0, Hex("00 1B 1B"))}},
        Refused(CALL(SetPWMPara(1, 9.85, 0, kBusCom))),
        Refused(CALL(SetPWMPara(1, -INFINITY, 0, kBusCom))),
    });
}

TEST_F(SwitchBoard, Reads) {
    Check({
        {CALL(GetRS485On(out.text, 1, kBusCom)), {Frame(0x42, 0xAB)}, "1", "1"},
        {CALL(GetFCAddVolt(out.text, 0, kBusCom)), {Frame(0x41, 0xB5)}, "2", "2"},
        {CALL(GetDCOutType(out.text, 1, kBusCom)), {Frame(0x42, 0xB7)}, "3", "3"},
        {CALL(GetDCValue(out.text, 1, kBusCom)), {Frame(0x42, 0xB3)}, "01234", "9.255"},
        {CALL(GetDCValue(out.text, 1, kBusCom)), {Frame(0x42, 0xB3)}, "00001", "0.007"},
        {CALL(GetDCValue(out.text, 1, kBusCom)), {Frame(0x42, 0xB3)}, "12x45", "12x45", false},
        {CALL(ReadDCVoltValue(&out.real, 1, kBusCom)), {FrameFourFE(0x42, 0xB3)}, "1234", "12.34"},
        {CALL(ReadDCVoltValue(&out.real, 1, kBusCom)), {FrameFourFE(0x42, 0xB3)}, "12x4", "-1", false},
        {CALL(GetFSStateCust(out.text, 1, kBusCom)), {FrameFourFE(0x42, 0xA1)}, Hex("31 00 32"), "102"},
        {CALL(GetFCStateCust(out.text, 1, kBusCom)), {FrameFourFE(0x42, 0xA3)}, Hex("00 31"), "01"},
        {CALL(GetFCStatePCust(out.text, 1, kBusCom)), {FrameFourFE(0x42, 0xB9)}, "01", "48,49"},
    });
}

TEST_F(SwitchBoard, FailedReadsNeverPassForData) {
    const auto silent = [](const BusCall& call, const std::string& frame, std::optional<std::string> output) {
        return BusCase{call, Thrice(frame), kSilence, std::move(output), false};
    };
    Check({
        silent(CALL(GetFSState(out.text, 1, kBusCom)), Frame(0x42, 0xA1), ""),
        silent(CALL(GetFCState(out.text, 1, kBusCom)), FrameFourFE(0x42, 0xA3), ""),
        silent(CALL(GetFCStateP(out.text, 1, kBusCom)), Frame(0x42, 0xB9), ""),
        silent(CALL(GetRS485On(out.text, 1, kBusCom)), Frame(0x42, 0xAB), ""),
        silent(CALL(GetDCValue(out.text, 1, kBusCom)), Frame(0x42, 0xB3), "RECV_BAD"),
        silent(CALL(ReadDCVoltValue(&out.real, 1, kBusCom)), FrameFourFE(0x42, 0xB3), "0"),
        silent(CALL(GetFSStateCust(out.text, 1, kBusCom)), FrameFourFE(0x42, 0xA1), kNoOutput),
        silent(CALL(GetFCStateCust(out.text, 1, kBusCom)), FrameFourFE(0x42, 0xA3), ""),
        {CALL(GetDCValue(out.text, 1, kMissingCom)), {}, kSilence, "", false},
        {CALL(GetRS485On(out.text, 190, kBusCom)), {}, kSilence, "", false},
        {CALL(GetFCStatePCust(out.text, 190, kBusCom)), {}, kSilence, "", false},
        Refused(CALL(GetFSState(nullptr, 1, kBusCom))),
    });
    SetTerminalVersion(1);
    Check({
        silent(CALL(GetFCState(out.text, 1, kBusCom)), FrameFourFE(0x42, 0xA3), "RECV_BAD"),
        silent(CALL(GetFCStateP(out.text, 1, kBusCom)), FrameFourFE(0x42, 0xB9), "RECV_BAD"),
    });
}

TEST_F(SwitchBoard, OnlyFailuresOfSingleBoardsAreLogged) {
    StartLog();
    SetPulseStateCust(1, 2, 1, kBusCom);
    SetPulseStateCust(0, 2, 1, kMissingCom);
    EXPECT_THAT(TakeLog(), Not(Contains("SetPulseStateCust=err")));

    bus.absent = {0x42};
    EXPECT_FALSE(SetPulseStateCust(1, 2, 1, kBusCom));
    EXPECT_FALSE(GetFCStateCust(TextBuffer{}, 1, kBusCom));
    EXPECT_THAT(TakeLog(), testing::IsSupersetOf({"SetPulseStateCust=err", "GetFCStateCust_Err="}));
}

}  // namespace
}  // namespace qkcom
