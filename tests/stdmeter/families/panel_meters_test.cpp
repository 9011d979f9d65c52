// The panel meters and the SFERE.
#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

// Checks how raw registers become volts, amperes and watts, and which range changes reach the
// meter. The tests fill the registers of one simulated slave at address 55, read it through the
// library and compare the list or the record; the SFERE gets a slave of its own at address 2.
// Registers and set point carry over between the steps of a test, so each expectation builds on
// what was set before it.
class PanelMeter : public FamilyTest {
protected:
    sim::ModbusSlave& meter = line.Add<sim::ModbusSlave>(55);
};

TEST_F(PanelMeter, Yt194eScalesByFactorsAndSetCurrents) {
    meter.Set(0x2504, Hex("0002 0003"));
    for (int field = 1; field <= 33; ++field) meter.registers[0x012F + field] = 100 * field;
    // Field 18 holds -1800 in two's complement, to show that powers are signed.
    meter.registers[0x0141] = 0x10000 - 1800;
    set_point.Ib = 500;  // the 5 A range
    set_point.Ic = 100;  // the 1 A range

    // With the factors 2 and 3, a voltage is raw * 2 / 100 (700 gives 14.0000) and a power raw * 2
    // * 3 (1700 gives 10200.0). A current also depends on the range that its set point implies:
    // 200 gives 0.6000 in the 5 A range, 300 gives 0.1800 in the 1 A range. The first current
    // stays 0 until Ia is set below.
    EXPECT_EQ(List("YT194E-9S4"),
              "0.0000,0.6000,0.1800,14.0000,16.0000,18.0000,24.0000,26.0000,28.0000,"
              "10200.0,-10800.0,11400.0,0.2000,4.200,13200.0,13800.0,14400.0,0.2500,"
              "15600.0,16200.0,16800.0,0.2900,18000.0,18600.0,19200.0,0.3300,");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Spell(sim::WithCrc(Hex("37 03 2504 0002"))),
                                             Spell(sim::WithCrc(Hex("37 03 0130 0021")))));
    // This variant gives a fifth of the currents and powers; the voltages stay the same.
    EXPECT_THAT(List("YT194E-9S4-1A"),
                testing::StartsWith("0.0000,0.1200,0.0360,14.0000,16.0000,18.0000,24.0000,26.0000,28.0000,"
                                    "2040.0,-2160.0,2280.0,0.2000,4.200,"));

    // This set point implies a larger range: raw 100 becomes 1.2, four times what the 5 A range
    // would give. The record holds only the first phase until OutputPhase is 1.
    set_point.Ia = 2000;
    EXPECT_EQ(Measured("YT194E-9S4"), "U 14 0 0 I 1.2 0 0 Phi 0 0 0 Ang 0 0");
    Output().OutputPhase = 1;
    EXPECT_EQ(Measured("YT194E-9S4-1A"), "U 14 16 18 I 0.24 0.12 0.036 Phi 0 0 0 Ang 0 0");
}

TEST_F(PanelMeter, Voltmeters) {
    meter.Set(0x0000, Hex("0100 0200 0300"));
    EXPECT_EQ(List("YT194U"), "2.5600,5.1200,7.6800,") << "a factor of 0 counts as 1";
    // Here 0x0100 is the address of the factor; above it was the first raw voltage, 256 or 2.56 V.
    meter.registers[0x0100] = 10;
    EXPECT_EQ(List("YT194U"), "25.6000,51.2000,76.8000,");
    EXPECT_EQ(List("PS194U"), "2.5600,5.1200,7.6800,");

    // A voltmeter fills in voltages only: a current already in the caller's record survives, while
    // the library's own record is cleared.
    Meter().MeasuredData.Ib = 7;
    EXPECT_EQ(MeasuredForCaller("YT194U", Meter().MeasuredData),
              "U 25.6 51.2 76.8 I 0 7 0 Phi 0 0 0 Ang 0 0");
    EXPECT_EQ(Measured("YT194U"), "U 25.6 51.2 76.8 I 0 0 0 Phi 0 0 0 Ang 0 0");
}

TEST_F(PanelMeter, AmmeterTakesItsTransformerFromTheRules) {
    meter.Set(0x0003, Hex("1388 09C4 0001"));
    EXPECT_TRUE(SetRange("YT194I", 1, 0, 50));
    // 50 A and 60 A share the factor 100, so the second change writes nothing. A reading is raw *
    // factor / 10000: 5000 gives 50.
    EXPECT_TRUE(SetRange("YT194I", 1, 0, 60));
    EXPECT_THAT(meter.TakeWrites(), ElementsAre("0101: 00 64"));
    EXPECT_EQ(List("YT194I"), "50.0000,25.0000,0.0100,");

    EXPECT_TRUE(SetRange("YT194I", 1, 0, 800));
    EXPECT_EQ(Measured("YT194I"), "U 0 0 0 I 100 50 0.02 Phi 0 0 0 Ang 0 0");

    Set_GongFang_CT_Para("[0;1]=x,(1;9]=7");
    // The display rule supplies the factor that is written, 14, and not the 7 of the other rule;
    // 5000 * 14 / 10000 is 7.
    Set_GongFang_CT_Display_Para("[0;9]=14");
    EXPECT_TRUE(SetRange("YT194I", 1, 0, 2));
    EXPECT_EQ(meter.registers[0x0101], 14);
    EXPECT_EQ(List("YT194I"), "7.0000,3.5000,0.0014,");
}

TEST_F(PanelMeter, AmmeterKeepsItsFactorWhenTheChangeFails) {
    meter.Set(0x0003, Hex("1388 0000 0000"));
    EXPECT_TRUE(SetRange("YT194I", 1, 0, 5));

    // The first reply reports the present factor, 10; the three empty ones use up the tries of the
    // write.
    line.Script({sim::WithCrc(Hex("37 03 02 000A")), "", "", ""});
    EXPECT_FALSE(SetRange("YT194I", 1, 0, 50));
    meter.refused = {0x0101};
    EXPECT_FALSE(SetRange("YT194I", 1, 0, 50));
    EXPECT_EQ(List("YT194I"), "5.0000,0.0000,0.0000,");
}

TEST_F(PanelMeter, Sfere) {
    sim::ModbusSlave& sfere = line.Add<sim::ModbusSlave>(2);
    sfere.Set(0, Hex("3039 0004"));
    EXPECT_EQ(List("SFERE"), "12.3450");
    EXPECT_THAT(line.TakeSent(), ElementsAre("02 04 00 00 00 02 71 F8"));

    // Two lost requests are made good by the third try. The old Ub must not show up in the new
    // record.
    line.drop_requests = 2;
    Meter().MeasuredData.Ub = 220;
    EXPECT_EQ(Measured("SFERE"), "U 0 0 0 I 12.345 0 0 Phi 0 0 0 Ang 121 -119");

    sfere.refused = {0};
    ExpectFailedRead("SFERE");
}

TEST_F(PanelMeter, SilenceIsNoReadingAndOnlyTheAmmeterHasARange) {
    // These models accept a range change without sending a frame.
    for (const char* model : {"YT194E-9S4", "YT194E-9S4-1A", "YT194U", "PS194U", "SFERE"}) {
        EXPECT_TRUE(SetRange(model, 1, 220, 5));
    }
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    line.drop_requests = 1000;
    for (const char* model : {"YT194E-9S4", "YT194I", "YT194U", "PS194U"}) ExpectFailedRead(model);
}

}  // namespace
}  // namespace qkcom
