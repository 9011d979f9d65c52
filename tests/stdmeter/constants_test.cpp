// The pulse constants. Nearly every meter gives a fixed pulse rate at full scale, so the constant of a range
// is a product divided by that range: the tables are checked against this rule, and its exceptions one by
// one.
#include "stdmeter/constants.h"

#include <cmath>

#include "foundation/links/modbus/source_link.h"
#include "foundation/text/numbers.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using Constants = BenchTest;
using Ranges = std::vector<double>;

double ConstantOf(const char* model, double bench_amperes, double volts, double amperes) {
    SourceLink().SourceIMax = bench_amperes;
    return GetStdConstByModel(volts, amperes, model);
}

Ranges Below(Ranges smaller, const Ranges& ranges) {
    smaller.insert(smaller.end(), ranges.begin(), ranges.end());
    return smaller;
}

// Each range with the least and the most that it serves; `step` is what the meter's table can tell apart.
std::vector<std::pair<double, double>> Ends(const Ranges& ranges, double step) {
    std::vector<std::pair<double, double>> ends;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) ends.emplace_back(ranges[i], ranges[i - 1] + step);
        ends.emplace_back(ranges[i], ranges[i]);
    }
    return ends;
}

TEST_F(Constants, FullScalePowerTimesConstantIsTheSameInEveryRange) {
    const Ranges volts{60, 120, 240, 480};
    const Ranges mte_volts{65, 130, 260, 520};
    const Ranges to_100a{0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
    const Ranges to_200a{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
    const struct {
        const char* model;
        double bench_amperes;
        double product;
        Ranges volts;
        Ranges amperes;
        double step;
    } meters[] = {
        {"QK8422", 120, 3.84e10, volts, to_100a, 0.01},
        {"QK8422H", 120, 2.304e11, volts, Below({0.0125}, to_100a), 0.01},
        {"QK8422", 200, 3.84e10, volts, to_200a, 0.01},
        {"QK8622", 120, 1.92e10, volts, to_100a, 0.001},
        {"QK8622H", 120, 7.68e10, volts, Below({0.0125}, to_100a), 0.002},
        {"QK8622", 200, 1.92e10, volts, to_200a, 0.01},
        {"QK8622H", 200, 7.68e10, volts, {0.025, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 50, 100, 200}, 0.01},
        {"QK8622B", 120, 7.68e10, volts, Below({0.005, 0.01}, to_100a), 0.001},
        {"QK8622B", 150, 7.68e10, volts, Below({0.01, 0.02}, to_200a), 0.001},
        {"RX30", 200, 7.68e10, volts, Below({0.005, 0.01}, to_100a), 0.001},
        {"QK6436P", 120, 1.728e11, volts, to_100a, 0.001},
        {"VG6422-N", 120, 1.2e11, Below({30}, volts), {0.2, 1, 5, 20, 100}, 0.001},
        {"QK8672H",
         120,
         7.2e10,
         Below({30}, volts),
         {0.00125, 0.0025, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.125, 0.25,
          0.5,     1,      1.25,  2.5,  5,    10,    12.5, 25,  50,    100},
         0.00001},
        {"VLW 722.6", 120, 3.6e10, volts, {0.02, 0.05, 0.128, 0.32, 0.8, 2, 5, 12, 20, 50, 120}, 0.001},
        {"MTE-K2006",
         120,
         7.488e10,
         mte_volts,
         {0.02, 0.04, 0.08, 0.16, 0.2, 0.4, 0.8, 1.6, 2, 4, 8, 16, 20, 40, 80, 160},
         0.001},
        {"MTE-K2008",
         120,
         7.488e10,
         mte_volts,
         {0.0025, 0.004, 0.0064, 0.01, 0.016, 0.025, 0.04, 0.064, 0.1, 0.16, 0.25, 0.4, 0.64,
          1,      1.6,   2.5,    4,    6.4,   10,    16,   25,    40,  64,   100,  160},
         0.0001},
        {"vx 6422", 120, 2.88e10, {80, 160, 320, 640}, {0.1, 0.5, 1, 5, 10, 50, 100}, 0.01},
        {"VD-6222B", 120, 7.5e10, {75, 150, 300, 600}, {1.25, 2.5, 5}, 0.005},
        {"VD-6222D", 120, 3e10, volts, {1.25, 2.5, 5}, 0.005},
    };
    for (const auto& meter : meters) {
        for (const auto& [u_range, u] : Ends(meter.volts, 0.01)) {
            for (const auto& [i_range, i] : Ends(meter.amperes, meter.step)) {
                const double constant = ConstantOf(meter.model, meter.bench_amperes, u, i);
                EXPECT_NEAR(constant * u_range * i_range / meter.product, 1, 1e-12)
                    << meter.model << " at " << u << " V, " << i << " A";
            }
        }
    }
}

TEST_F(Constants, TheExceptionsToThatRule) {
    const struct {
        const char* model;
        double bench_amperes, volts, amperes, constant;
    } cases[] = {
        {"QN8424C-77", 120, 57.7, 1.2, 1.6e8},   {"QN8424C-77_6", 120, 380, 12, 1.6e7},
        {"QN8424C-77", 120, 220, 12.01, 1.6e6},  {"VPL477-27", 120, 220, 5.004, 3.2e7},
        {"QN8424C-76-722A", 120, 220, 2, 3.2e7}, {"QN8626C-77-722A", 120, 220, 2, 1.6e7},
        {"QK8622", 12, 220, 0.1, 1.6e7},         {"QK8622", 12, 220, 60, 8e6},
        {"QK8622B", 130, 220, 0.1, 4.8e7},       {"VX 6422", 120, 220, 101, 9e7},
        {"VD-6222B", 120, 601, 5, 5e7},          {"VD-6222D", 120, 481, 5, 2.5e7},
        {"VD-6222C", 120, 57.7, 0.5, 2.5e8},     {"VD-6222D9", 120, 220, 5, 2.5e7},
        {"VX6422", 120, 220, 5, 2.4e7},          {"QN8626C-77-472A", 120, 220, 5, 2.4e7},
        {"QK8422A_120", 120, 220, 5, 6.4e7},     {"QK8422A_120", 200, 57.7, 5, 1.6e7},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ConstantOf(c.model, c.bench_amperes, c.volts, c.amperes), c.constant) << c.model;
    }
    EXPECT_EQ(Options().CTRate, 10);  // the range of the last VD meter
    EXPECT_EQ(GetStdConst(), 10000);

    SetStdConst(1234.5);
    EXPECT_EQ(ConstantOf("QK6646M", 120, 220, 5), 1234.5);
}

TEST_F(Constants, TheLowCurrentModeAndTransformersChangeWhatTheMeterSees) {
    StartLog();
    Set_ReviseMode(2);
    EXPECT_EQ(ConstantOf("QK8422", 120, 220, 0.001), 1.6e9 * 100);
    EXPECT_THAT(TakeLog(),
                ElementsAre("stdconst_para:=bzb=QN8424C-76 dy=220 dl=0.1 revisemode=2 const=160000000000"));
    EXPECT_EQ(ConstantOf("QK8422", 120, 220, 0.012), 6.4e8 * 10);
    EXPECT_EQ(ConstantOf("QK8422", 120, 220, 0.013), 6.4e9);

    Options().HmcFlag = true;
    Options().MaxU2 = 100;
    Options().MaxI2 = 5;
    EXPECT_EQ(ConstantOf("QK8422", 120, 10000, 600), 6.4e7);
}

TEST_F(Constants, PulseCountsRoundHalvesToEvenOrAreNoCount) {
    SetStdConst(3.2e7);
    EXPECT_EQ(GetStdPulseCount(10, 1200), 266667);
    EXPECT_EQ(GetHarmStdPulseCount(1, 400000), 2);
    EXPECT_EQ(GetStdHarmConst(), 1000000);
    for (const double constant : {0.0, 1e-300, std::nan("")}) {
        EXPECT_THROW(GetStdPulseCount(10, constant), ConversionError);
    }
    EXPECT_THROW(GetHarmStdPulseCount(0, 0), ConversionError);
}

}  // namespace
}  // namespace qkcom
