// The range tables, and the allowance for distorted waves.
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/crest_allowance.h"
#include "stdmeter/ranges/range_tables.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using RangeChoice = BenchTest;

// The ranges met on the way up from `from`, each time `step` beyond the last one.
std::vector<double> Climb(double (*range_for)(double), double from, double step) {
    std::vector<double> ranges{range_for(from)};
    while (range_for(step * ranges.back()) > ranges.back()) ranges.push_back(range_for(step * ranges.back()));
    return ranges;
}

TEST_F(RangeChoice, EachModelClimbsItsOwnCurrentRanges) {
    const struct {
        const char* model;
        double source_max;
        std::vector<double> ranges;
    } cases[] = {
        {"QK8622B", 120, {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100}},
        {"QK8622B", 200, {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200}},
        {"QK8244", 200, {0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100}},
        {"QN8424C-76", 120, {0.0125, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100}},
        {"QK8622B", 150, {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200}},
        {"QN8626C-77_K7", 150, {0.025, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200}},
        {"QN8626C-77_K7", 200, {0.025, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cat(c.model, " on ", c.source_max, " A"));
        Meter().StdMeterModel = c.model;
        SourceLink().SourceIMax = c.source_max;
        EXPECT_EQ(Climb(GetIGearForValue, 0.0001, 1.02), c.ranges);
        for (const double range : c.ranges) EXPECT_EQ(GetIGearForValue(range), range);
        EXPECT_EQ(GetIGearForValue(0.00004), kNoGear);
    }
}

TEST_F(RangeChoice, OnlyAMeasuredCurrentHasOnePercentOfRoomAndTheVdTable) {
    SourceLink().SourceIMax = 120;
    Meter().StdMeterModel = "QK8622B";
    EXPECT_EQ(GetIGearForValue(0.0101), 0.025);
    EXPECT_EQ(GetIGearFromMeasured(0.0101), 0.01);
    EXPECT_EQ(GetIGearFromMeasured(0.0102), 0.025);
    Meter().StdMeterModel = "VD-6222D";
    EXPECT_EQ(GetIGearForValue(3.3), 3.3);
    EXPECT_EQ(GetIGearFromMeasured(3.3), 5);
}

TEST_F(RangeChoice, VoltageRanges) {
    Meter().StdMeterModel = "QK8244";
    EXPECT_THAT(Climb(GetUGearForValue, 0.5, 1.02), ElementsAre(1, 2, 4, 10, 20, 40, 100, 200, 400));
    EXPECT_THAT(Climb(GetUGearFromMeasured, 0.5, 1.02), ElementsAre(60, 120, 240, 480));
    Meter().StdMeterModel = "MTE-K2008";
    EXPECT_THAT(Climb(GetUGearForValue, 0.5, 1.02), ElementsAre(65, 130, 260, 520));
    EXPECT_EQ(GetUGearForModel(240.5, 1, "QK8622B"), 480);

    Options().StdMeterOneVoltRange = true;
    Meter().OneRangeVolt = 120;
    Meter().StdMeterModel = "QK8622B";
    EXPECT_EQ(GetUGearForValue(242), 240);
    Meter().StdMeterModel = "QN8626C-77";
    EXPECT_EQ(GetUGearForValue(57.7), 120);
    EXPECT_EQ(GetUGearFromMeasured(57.7), 480);
    EXPECT_EQ(GetUGearForValue(0.00004), kNoGear);
}

TEST_F(RangeChoice, StandardRangeOfASetCurrent) {
    const struct {
        double hundredths, generation6, others;
    } cases[] = {{0, 0, 0},       {1.2, 0.1, 0.01}, {12, 0.1, 0.1},  {36, 1, 0.3},   {100, 1, 1},
                 {120, 1, 3},     {360, 5, 3},      {600, 5, 5},     {1000, 20, 10}, {2400, 20, 30},
                 {3600, 100, 30}, {7200, 100, 60},  {7201, 100, 120}};
    for (const auto& c : cases) {
        Output().OutputParams.Ib = c.hundredths;
        SourceLink().SourceProtocolVersion = 6;
        EXPECT_EQ(StdCurrentRangeForSet(1), c.generation6) << c.hundredths;
        SourceLink().SourceProtocolVersion = 5;
        EXPECT_EQ(StdCurrentRangeForSet(1), c.others) << c.hundredths;
    }
}

TEST_F(RangeChoice, EachWaveHasItsAllowance) {
    // A third harmonic in opposition adds its whole content to the peak.
    Output().HarmTable[kHarmI][0] = Harmonic{3, 180, 40};
    Output().HarmTable[kHarmU][0] = Harmonic{3, 180, 10};
    Output().HarmCount[kHarmI] = 1;
    Output().OutputParams.HarmCurr = {10, 30, 20};
    Output().OutputParams.HarmVolt = {5, 2, 8};
    const struct {
        int wave, version;
        bool encrypted;
        double amperes, volts;  // for 10 A and 100 V
    } cases[] = {
        {0, 1, true, 10, 100},    {1, 1, true, 13, 100},    {3, 1, false, 20, 100}, {1, 2, true, 20, 100},
        {2, 0, false, 13, 108},   {2, 1, false, 18.2, 143}, {4, 1, true, 20, 100},  {5, 1, true, 10, 100},
        {8, 1, true, 10, 100},    {8, 1, false, 20, 100},   {6, 0, true, 14, 143},  {9, 1, false, 14, 143},
        {12, 2, true, 18.2, 143}, {20, 1, true, 18.2, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cat("wave ", c.wave, ", version ", c.version));
        Output().OutputParams.WaveType = c.wave;
        SourceLink().HarmVersion = c.version;
        SourceLink().EncryptEnabled = c.encrypted;
        EXPECT_NEAR(Gear_EffectiveCurrent(10, 1), c.amperes, 1e-9);
        EXPECT_NEAR(Gear_EffectiveVoltage(100, 1), c.volts, 1e-9);
    }
}

TEST_F(RangeChoice, PhasesWithHarmonicsOfTheirOwn) {
    SourceLink().HarmABC = true;
    Output().OutputParams.WaveType = 6;
    Output().HarmCount[kHarmI] = 1;
    Output().HarmTable[kHarmIb][0] = Harmonic{5, 0, 20};
    Output().HarmTable[kHarmUc][0] = Harmonic{5, 0, 10};
    EXPECT_NEAR(Gear_EffectiveCurrent(10, 2), 12, 1e-9);
    EXPECT_NEAR(Gear_EffectiveCurrent(10, 3), 20, 1e-9);  // no cell to add up
    EXPECT_NEAR(Gear_EffectiveVoltage(100, 2), 130, 1e-9);
    EXPECT_NEAR(Gear_EffectiveVoltage(100, 3), 143, 1e-9);
}

TEST_F(RangeChoice, TheHostWidensRanges) {
    Options().DoubleARang = true;
    Options().DoubleARangBL = 3;
    Options().DoubleVRang = true;
    EXPECT_EQ(Gear_EffectiveCurrent(1, 0), 1);
    EXPECT_DOUBLE_EQ(Gear_EffectiveCurrent(1.001, 0), 3.003);
    EXPECT_EQ(Gear_EffectiveVoltage(100, 0), 200);
    Output().OutputParams.WaveType = 3;
    EXPECT_EQ(Gear_EffectiveVoltage(100, 0), 100);
}

TEST_F(RangeChoice, OnlyAQnMeterGetsMoreRoomBehindATransformer) {
    const struct {
        bool hmc, new_rules;
        int ct1;
        double last_coil_current, for_ten_amperes;
    } cases[] = {{true, true, 500, 0, 12},  {false, true, 500, 0, 31.2}, {false, true, 10, 0, 12},
                 {false, false, 10, 0, 30}, {false, false, 10, 1, 20},   {false, false, 15, 0, 20}};
    for (const auto& c : cases) {
        Options().HmcFlag = c.hmc;
        Options().HmcNewFlag = c.new_rules;
        Options().HmcCT1 = c.ct1;
        Output().RcOutputCurrentRange = c.last_coil_current;
        Meter().StdMeterModel = "QN8626C-77";
        EXPECT_NEAR(Gear_EffectiveCurrent(10, 0), c.for_ten_amperes, 1e-9);
        Meter().StdMeterModel = "QK8622B";
        EXPECT_EQ(Gear_EffectiveCurrent(10, 0), 10);
    }
}

}  // namespace
}  // namespace qkcom
