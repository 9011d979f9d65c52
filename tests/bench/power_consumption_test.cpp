// The boards that measure what the meters under test consume.
#include "tests/sim/instruments/qk8622b.h"
#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

class PowerConsumption : public BusTest {
protected:
    // Currents of 2, 3 and 4 A, which the host has read.
    void ConnectStandardMeter() {
        source.set_point = {.frequency = 50, .u = {220, 220, 220}, .i = {2, 3, 4}};
        Com(kMeterCom).Add<sim::Qk8622b>(source);
        // The read makes the host keep the currents 2, 3 and 4 A, which the later scaling uses.
        // ASSERT leaves only this helper, so a test goes on after a failure here.
        ASSERT_TRUE(StdMeter_Read_Real(TextBuffer{}, "QK8622B", kMeterCom));
    }

    static std::vector<std::string> Reads(std::initializer_list<int> addresses) {
        std::vector<std::string> frames;
        for (const int address : addresses) {
            // The order in which a position is read: commands 05h, 03h and 04h are items 0, 1 and
            // 2 of Power_Measure_Read_Single.
            for (const int command : {0x05, 0x03, 0x04}) frames.push_back(FrameFD(address, command));
        }
        return frames;
    }

    sim::Source& source = Com(kSourceCom).Add<sim::Source>();
};

TEST_F(PowerConsumption, SingleCommands) {
    // Addresses start at AAh for number 1, so 85 is FEh and 86 would be FFh, which is refused.
    // Item 1 counts hundredths, "-1234" being -12.34, and item 2 thousandths, or ten-thousandths
    // in the 2020 call: "12345" gives 12.345 or 1.2345. PowerLossI_Read hands on the text
    // "overflow" but fails, while "abcde" fails with an empty text.
    Check({
        {CALL(SetPowerTest(1, kBusCom)), {"FD FD FD FD FD 02 08 03 30 33 17 0D"}},
        {CALL(SetPowerTest(2, kBusCom)), {"FD FD FD FD FD 02 08 03 31 34 17 0D"}},
        {CALL(Power_Measure_CTL(1, 0, kBusCom)), {FrameFD(0xAA, 0x02, "1")}},
        {CALL(Power_Measure_CTL(85, 1, kBusCom)), {FrameFD(0xFE, 0x02, "0")}},
        {CALL(Power_Measure_CTL(1, 3, kBusCom)), {FrameFD(0xAA, 0x02)}},
        Refused(CALL(Power_Measure_CTL(86, 0, kBusCom))),
        {CALL(PowerLossU_Read(out.text, 2, kBusCom)), {FrameFD(0x43, 0x0A)}, "   1234567", "123.4567"},
        {CALL(PowerLossI_Read(out.text, 2, kBusCom)), {FrameFD(0x43, 0x0B)}, "0001234567", "123.46"},
        {CALL(PowerLossI_Read(out.text, 2, kBusCom)), {FrameFD(0x43, 0x0B)}, "  overflow", "overflow", false},
        {CALL(Power_Measure_Read_Single(out.text, 3, 0, 1, kBusCom)),
         {FrameFD(0xAC, 0x03)},
         "-1234",
         "-12.34"},
        {CALL(Power_Measure_Read_Single(out.text, 3, 0, 2, kBusCom)),
         {FrameFD(0xAC, 0x04)},
         "12345",
         "12.345"},
        {CALL(Power_Measure_Read_Single2020(out.text, 3, 0, 2, kBusCom)),
         {FrameFD(0xAC, 0x04)},
         "12345",
         "1.2345"},
        {CALL(Power_Measure_Read_Single(out.text, 3, 0, 0, kBusCom)),
         {FrameFD(0xAC, 0x05)},
         "abcde",
         "",
         false},
        {CALL(Power_Measure_Read_Single(out.text, 3, 1, 0, kBusCom)), {}, "", ""},
        Refused(CALL(Power_Measure_Read_Single(out.text, 3, 0, 3, kBusCom))),
    });
}

TEST_F(PowerConsumption, APositionIsScaledByTheCurrentsLastRead) {
    ConnectStandardMeter();
    // Changed after the host's read. Were the currents read anew, the first product would be 13.5
    // and not 3.
    source.set_point.i = {9, 9, 9};
    // The third value is 1.500 times the current of its phase: 3, 4.5 and 6 for 2, 3 and 4 A. The
    // 2020 call starts from 0.1500 and gets 0.3 and 0.6. Position n starts at AAh + 3(n - 1), so
    // 28 starts at FBh. Phases that are not read leave their fields empty but keep the commas, so
    // a field's place is fixed.
    Check({
        {CALL(Power_Measure_READ(out.text, 2, 1, kBusCom)), Reads({0xAD, 0xAE, 0xAF}), "01500",
         "15.00,15.00,3.0000,15.00,15.00,4.5000,15.00,15.00,6.0000,"},
        {CALL(Power_Measure_READ2020(out.text, 28, 2, kBusCom)), Reads({0xFB, 0xFD}), "01500",
         "15.00,15.00,0.3000,,,,15.00,15.00,0.6000,"},
        {CALL(Power_Measure_READ(out.text, 1, 0, kBusCom)), Reads({0xAA}), "01500",
         "15.00,15.00,3.0000,,,,,,,"},
        {CALL(Power_Measure_READ(out.text, 0, 1, kBusCom)), {}, "", ""},
        Refused(CALL(Power_Measure_READ(out.text, 29, 0, kBusCom))),
    });

    TextBuffer text;
    bus.payload = "01500";
    // Uses up the three tries of the first command. Its field stays empty, the other two are still
    // read, and the call as a whole fails.
    line.drop_replies = 3;
    EXPECT_FALSE(Power_Measure_READ(text, 1, 0, kBusCom));
    EXPECT_EQ(text.Text(), ",15.00,3.0000,,,,,,,");
}

TEST_F(PowerConsumption, APositionNeedsAStandardMeterThatAnswers) {
    Check({Refused(CALL(Power_Measure_READ(out.text, 1, 1, kBusCom)))});
    ConnectStandardMeter();
    // Currents from an earlier read are not enough: with the meter gone, the call is refused
    // before a frame reaches the boards.
    Com(kMeterCom).unplugged = true;
    Check({Refused(CALL(Power_Measure_READ(out.text, 1, 1, kBusCom)))});
}

}  // namespace
}  // namespace qkcom
