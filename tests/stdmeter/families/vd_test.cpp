// The VD meters and their register exports.
#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

// Checks how the register blocks of these meters become lists and records, how a range change is
// written, and how single registers are read and written. The tests fill one simulated slave at
// address 55, call the library and compare texts, records or the writes the slave took. Currents
// and powers are scaled by the current range set last, so a test that expects such values must set
// the range before it reads. A slave can also refuse chosen registers, to show what the library
// notes after a setting that was taken only in part.
class VdMeter : public FamilyTest {
protected:
    // Each value takes two registers, so a list of n values fills 2 * n registers from the first.
    void SetLongs(int first, const std::vector<std::int64_t>& values) {
        for (const std::int64_t value : values) {
            meter.Set(first, sim::Long(value));
            first += 2;
        }
    }

    std::string ReadRegister(const char* spec) {
        char text[16] = "untouched";
        // The call returns true even when the read fails; only the text tells, by RECV_BAD.
        EXPECT_TRUE(Read_VD6222_Register(text, spec, kSourceCom));
        return text;
    }

    sim::ModbusSlave& meter = line.Add<sim::ModbusSlave>(55);
};

TEST_F(VdMeter, ThreePhaseBlock) {
    // Voltages are in units of 0.0001. Currents are a share of the range: 9000120 stands for
    // 0.900012, which in the 5 A range is 4.50006.
    SetLongs(0, {2201234, 2212345, 2223456, 9000120, 8000230, 7000340});
    SetLongs(12, {1100001, 1200002, -1300003, 2100004, 2200005, 2300006, 4100010, -4200020});
    // The second phase is given as sign bit and magnitude, and 0x80000000 + 302300 is listed as
    // -30.23. The 77 belongs to no listed value, and the 2 and 3 return as V_2 and A_3.
    SetLongs(34, {500123, 3100007, 3200008, 3300009, 77, 4300030, 2, 3, 601200, 0x80000000 + 302300, 103400});
    ASSERT_TRUE(SetRange("VD-6222B", 1, 220, 5));
    line.TakeSent();

    EXPECT_EQ(List("VD-6222B"),
              "220.1234,221.2345,222.3456,4.500060,4.000115,3.500170,60.12,-30.23,10.34,"
              "55.00005,60.00010,-65.00015,105.00020,110.00025,115.00030,155.00035,160.00040,165.00045,"
              "205.0005,-210.0010,215.0015,50.0123,V_2,A_3");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Spell(sim::WithCrc(Hex("37 03 0000 0038")))));

    // With the back rate on, the range is taken out again: 4.50006 / 5 is 0.900012.
    Set_BackRate(1);
    EXPECT_THAT(List("VD-6222D"), HasSubstr(",0.900012,0.800023,0.700034,"));

    // The same phase in two's complement must read as the same -30.23, here folded to 329.77.
    SetLongs(52, {-302300});
    const std::string expected = "U 220.12 221.23 222.35 I 4.5 4 3.5 Phi 60.12 329.77 10.34 Ang 121 241";
    EXPECT_EQ(Measured("VD-6222B"), expected);
    EXPECT_DOUBLE_EQ(Meter().MeasuredData.PSum, 205.0005);
    EXPECT_EQ(MeasuredForCaller("VD-6222D"), expected);
}

TEST_F(VdMeter, ReadingNotesTheVoltageRange) {
    // Code 7 is in neither model's table; the VD-6222B then counts as in 600 V and the VD-6222D as
    // in 240 V.
    const std::tuple<const char*, int, double> cases[] = {
        {"VD-6222B", 3, 75}, {"VD-6222B", 7, 600}, {"VD-6222D", 1, 240}, {"VD-6222D", 7, 240}};
    for (const auto& [model, code, volts] : cases) {
        SetLongs(46, {code});
        Measured(model);
        EXPECT_EQ(Ports().SourcePort->GearInfo.Last.U, volts) << model << ' ' << code;
    }
}

TEST_F(VdMeter, SinglePhaseBlockWithEitherWordOrderOfTheFrequency) {
    // The set frequency gives a value to compare the two word orders with.
    set_point.Freq = 50;
    SetLongs(0, {2201234, 912345, 1000001, -2000002, 77, 3000003, 499900, 0x80000000 + 301200, 4});
    Meter().LastStdMeterData = "the last good list";
    EXPECT_EQ(List("VD-6222C"),
              "220.1234,,,0.912345,,,-30.12,,,,,,,,,,,,100.00010,-200.00020,300.00030,49.9900,,A_4");
    EXPECT_EQ(Meter().LastStdMeterData, "the last good list") << "a list with a gap is not kept";

    // 0x0007A120 is 500000, or 50 Hz, with the high word first; SetLongs puts the low word first.
    meter.Set(12, Hex("0007 A120"));
    EXPECT_THAT(List("VD-6222C"), HasSubstr(",50.0000,,A_4"));

    SetLongs(14, {-301200});
    EXPECT_EQ(Measured("VD-6222C"), "U 220.12 0 0 I 0.9123 0 0 Phi 329.88 0 0 Ang 121 241");
    EXPECT_DOUBLE_EQ(Meter().MeasuredData.PSum, 100.0001);
    EXPECT_EQ(MeasuredForCaller("VD-6222C"), "U 220.12 0 0 I 0.9123 0 0 Phi -30.12 0 0 Ang 121 -119");
}

TEST_F(VdMeter, Vd3622Block) {
    const std::map<int, int> registers{
        {0, 22001},  {2, 9001},          {4, 100},    {5, 5000},          {6, 200},
        {7, 610},    {8, 22102},         {10, 8002},  {12, 0x8000 + 110}, {13, 0x8000 + 5000},
        {14, 210},   {15, 620},          {16, 40003}, {18, 40000},        {20, 120},
        {21, 10002}, {22, 220},          {23, 630},   {27, 46811},        {28, 400},
        {29, 7071},  {30, 0x8000 + 500}, {31, 1400},  {42, 12001},        {43, 0x10000 - 11902}};
    meter.registers = registers;
    EXPECT_TRUE(SetRange("QK3622", 1, 220, 3));
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    // The phases are worked out from the power factors: 0.5 gives 60 and -0.5 gives 120. The
    // third, 1.0002, is beyond what an arc cosine takes and gives 0.
    EXPECT_EQ(List("QK3622"),
              "220.01,221.02,400.03,2.25025,2.0005,10,60.00,120.00,0.00,100.0,-110.0,120.0,200.0,210.0,220.0,"
              "305.0,310.0,315.0,400.0,-500.0,700.0,50.00,0.5000,-0.5000,1.0002,0.7071,120.01,-119.02");
    // The record takes its phases from the set point, -60 folded to 300, and not the 120 of the
    // list.
    set_point.PhiB = -60;
    EXPECT_EQ(Measured("QK3622"), "U 220.01 221.02 400.03 I 2.25025 2.0005 10 Phi 0 300 0 Ang 121 241");
    EXPECT_DOUBLE_EQ(Meter().MeasuredData.PSum, 400);
}

TEST_F(VdMeter, RangeSettingLeavesTheMeterInFourWire) {
    // Wiring 4 is asked for, yet the writes are those of four-wire, and "0001" is noted below.
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(SetRange("VD-6222D", 4, 60.01, 1.5)); }), 4 * 0.1 + 0.5, 0.05);
    EXPECT_THAT(meter.TakeWrites(), ElementsAre("040C: 00 01", "0400: 00 00", "0402: 00 00", "0408: 00 01",
                                                "005C: 00 02", "0060: 00 01", "0070: 00 02"));
    EXPECT_EQ(Meter().StdMeterWiringCode, "0001");

    // The single-phase meter gets the same first four writes, but one range register, 0020,
    // instead of three.
    EXPECT_TRUE(SetRange("VD-6222C", 7, 220, 25));
    EXPECT_THAT(meter.TakeWrites(),
                ElementsAre("040C: 00 01", "0400: 00 00", "0402: 00 00", "0408: 00 01", "0020: 00 02"));
}

TEST_F(VdMeter, RangesOfTheVariants) {
    const struct {
        const char* model;
        double volts, amperes;
        int volt_code, gain, index;
        double range;
    } cases[] = {
        {"VD-6222B", 75, 0, 3, 2, 0, 0.1},     {"VD-6222B", 300, 0.12, 1, 0, 0, 0.1},
        {"VD-6222B", 300.01, 24, 0, 0, 3, 20}, {"VD-6222D4", 60, 12.001, 3, 1, 5, 25},
        {"VD-6222D7", 240, 121, 1, 0, 8, 200}, {"VD-6222D6", 241, 0.36, 0, 0, 1, 0.3},
        {"VD-6222D6", 120, 0.361, 2, 1, 2, 1}, {"VD-6222D9", 100, 12.5, 2, 2, 3, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cat(c.model, ' ', c.amperes));
        EXPECT_TRUE(SetRange(c.model, 1, c.volts, c.amperes));
        EXPECT_THAT((std::array{meter.registers[92], meter.registers[96], meter.registers[112]}),
                    ElementsAre(c.volt_code, c.gain, c.index));
        EXPECT_EQ(getCTRate(), c.range);
    }
}

// The readings are scaled by CTRate: it must name the range that the meter took, not the one it was asked
// for.
TEST_F(VdMeter, ASettingHoldsOnlyWhenTheMeterTookEveryRegister) {
    using Setter = bool (*)(const char* model, double volts, double amperes);
    const Setter by_dispatch = [](const char* model, double volts, double amperes) {
        return SetRange(model, 1, volts, amperes);
    };
    const Setter bare = [](const char* model, double volts, double amperes) {
        return SetStdMeterPara(model, 1, volts, amperes, kSourceCom) != 0;
    };
    const struct {
        const char* model;
        std::set<int> refused;
        double range;           // CTRate after the refused setting
        const char* volt_code;  // the voltage range that the library notes
    } cases[] = {
        {"VD-6222B", {92, 96, 112}, 1, "0003"}, {"VD-6222B", {96, 112}, 1, "0001"},
        {"VD-6222B", {96}, 5, "0001"},          {"VD-6222D", {112}, 1, "0001"},
        {"VD-6222B", {0x040C}, 5, "0001"},      {"VD-6222C", {32}, 1, ""},
        {"VD-6222C", {0x0408}, 5, ""},
    };
    for (const Setter set : {by_dispatch, bare}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Cat(c.model, " refusing ", *c.refused.begin(), set == bare ? " bare" : ""));
            meter.refused.clear();
            // A first setting that succeeds gives known values, range 1 and voltage code 3, so
            // that a later change or its absence shows.
            ASSERT_TRUE(set(c.model, 60, 0.5));
            ASSERT_EQ(getCTRate(), 1);
            meter.TakeWrites();

            meter.refused = c.refused;
            EXPECT_FALSE(set(c.model, 220, 5));
            EXPECT_EQ(getCTRate(), c.range);
            EXPECT_EQ(Meter().StdMeterVoltCode, c.volt_code);
            const std::size_t registers = c.model == std::string_view{"VD-6222C"} ? 5 : 7;
            EXPECT_THAT(meter.TakeWrites(), SizeIs(registers - c.refused.size()))
                << "it is sent all the others";
        }
    }

    line.drop_requests = 1000;
    EXPECT_FALSE(SetRange("VD-6222D", 1, 220, 5));
    EXPECT_FALSE(SetRange("VD-6222C", 0, 220, 5));
}

TEST_F(VdMeter, TruncatedRepliesAreNoReading) {
    SetLongs(0, {2200000});
    line.truncate_replies = 1000;
    for (const char* model : {"VD-6222B", "VD-6222C", "VD-3622"}) ExpectFailedRead(model);
}

TEST_F(VdMeter, RegisterWrites) {
    // Addresses are hex and values are multiplied by 10000. A single register keeps the low 16
    // bits: 7 becomes 70000 or 0x11170, sent as 1170. Fractions are cut towards zero, so -1.9 is
    // sent as -1.
    EXPECT_TRUE(Set_VD6222_Register("40C", "7", kSourceCom));
    EXPECT_TRUE(Set_VD6222_Register("40c", "-0.00019", kSourceCom));
    // Without ",1" the value goes out as 32 bits, high word first; with it, as one register and
    // unscaled, so 65535.9 is sent as FFFF.
    EXPECT_TRUE(Set_VD6222_Register_More("10", "7", kSourceCom));
    EXPECT_TRUE(Set_VD6222_Register_More("10,", "-1", kSourceCom));
    EXPECT_TRUE(Set_VD6222_Register_More("10,1", "65535.9", kSourceCom));
    EXPECT_TRUE(SetVD6222Phase(0x10001, kSourceCom));
    EXPECT_THAT(meter.TakeWrites(), ElementsAre("040C: 11 70", "040C: FF FF", "0010: 00 01 11 70",
                                                "0010: FF FF D8 F0", "0010: FF FF", "0400: 00 01"));

    // As doubles, 0.57 times 10000 is just short of 5700.
    EXPECT_TRUE(Set_VD6222_Register("10", "0.57", kSourceCom));
    EXPECT_TRUE(Set_VD6222_Register_More("10", "-0.57", kSourceCom));
    EXPECT_THAT(meter.TakeWrites(), ElementsAre("0010: 16 44", "0010: FF FF E9 BC"));
    line.TakeSent();

    // Bad addresses and values are refused before anything is sent: a digit that is not hex, an
    // address beyond 16 bits, a text that is no number, 429497 * 10000 just beyond 32 bits, and
    // one step past either end of a single register.
    EXPECT_FALSE(Set_VD6222_Register("G", "1", kSourceCom));
    EXPECT_FALSE(Set_VD6222_Register("10000", "1", kSourceCom));
    EXPECT_FALSE(Set_VD6222_Register("1", "one", kSourceCom));
    EXPECT_FALSE(Set_VD6222_Register_More("10", "429497", kSourceCom));
    EXPECT_FALSE(Set_VD6222_Register_More("10,1", "65536", kSourceCom));
    EXPECT_FALSE(Set_VD6222_Register_More("10,1", "-32769", kSourceCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    line.drop_requests = 3;
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(SetVD6222Phase(1, kSourceCom)); }), 3 * (1.0 + 0.1), 0.02);
}

// A raw write may set a range, such as the range index in register 112.
TEST_F(VdMeter, AfterARegisterWriteTheMeterIsInUnknownRanges) {
    const std::function<bool()> writes[] = {
        [] { return Set_VD6222_Register("70", "0.0002", kSourceCom); },
        [] { return Set_VD6222_Register_More("70,1", "2", kSourceCom); },
        [] { return Set_VD6222_Register_More("5C", "0.0001", kSourceCom); },
    };
    for (const auto& write : writes) {
        // Code 1 is the 300 V range of this model. Reading it first gives a known range for the
        // write to wipe out.
        SetLongs(46, {1});
        Measured("VD-6222B");
        ASSERT_EQ(Ports().SourcePort->GearInfo.Last.U, 300);
        EXPECT_TRUE(write());
        EXPECT_EQ(Ports().SourcePort->GearInfo.Last.U, kUnknownGear);
    }
}

TEST_F(VdMeter, RegisterReads) {
    // The low word goes to 5C and the high word, FFDE, to 5D. Read alone and unscaled, that high
    // word is 65502.
    SetLongs(0x5C, {-2201234});
    EXPECT_EQ(ReadRegister("5C"), "-220.1234");
    EXPECT_EQ(ReadRegister("5D,x"), "65502");
    EXPECT_EQ(ReadRegister("five"), "RECV_BAD");
    meter.refused = {0x5C};
    EXPECT_EQ(ReadRegister("5C"), "RECV_BAD");
}

}  // namespace
}  // namespace qkcom
