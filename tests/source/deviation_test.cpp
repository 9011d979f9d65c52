// How far a reading is from the set-point, and how much a series of readings moves.
#include "source/correction/deviation.h"

#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "source/correction/stability.h"
#include "stdmeter/meter_state.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using Deviation = BenchTest;

TEST_F(Deviation, SmallValuesCountLess) {
    const struct {
        Power_Data set_point, reading;
        double figure;
    } cases[] = {
        {{.Ua = 22000}, {.Ua = 222.2, .Ub = 9}, 1 / 0.6},
        {{.Ub = 12000}, {.Ub = 121.2}, 1},
        {{.Uc = 6000}, {.Uc = 59.4}, 0.5},
        {{.Ua = 2000}, {.Ua = 20.2}, 0.5},
        {{.Ua = 1000}, {.Ua = 10.1}, 0.25},
        {{.Ia = 500}, {.Ia = 5.2}, 4},
        {{.Ib = 30}, {.Ib = 0.312}, 1},
        {{.Ic = 3}, {.Ic = 0.0312}, 1},
        {{.Ia = 1.5}, {.Ia = 0.0156}, 0.25},
        {{.Ia = 1}, {.Ia = 0.0104}, 0.08},
        {{.Ia = 0.5}, {.Ia = 0.0052}, 0.02},
        {{.Ia = 0.5}, {.Ia = 0.0125}, 150},
        {{.Ia = 500, .PhiA = 1}, {.Ia = 5, .PhiA = 359, .PhiB = 90}, 2 / 3.6},
        {{.Ia = 0.5, .PhiA = 1}, {.Ia = 0.005, .PhiA = 359}, 0.2 / 3.6},
        {{}, {.Ua = 0.01, .PhiA = 180}, 100},
    };
    for (const auto& [set_point, reading, figure] : cases) {
        EXPECT_NEAR(GetMeasureDiff(set_point, reading), figure, 1e-9);
    }
    EXPECT_NEAR(GetMeasureDiff_RC({.Ia = 500}, {.Ua = 99, .U2a = 20.2, .Ia = 5, .PhiA = 90}), 0.5, 1e-9);
    EXPECT_NEAR(GetMeasureDiff_RC({.Ua = 22000}, {.U2b = 0.02}), 200, 1e-9);
}

TEST_F(Deviation, LowCurrentModeEnlargesByTheLargestCurrentOrByPhase) {
    Options().ReviseMode = 2;
    const Power_Data set_point{.Ia = 0.1, .Ib = 1, .Ic = 5};
    EXPECT_NEAR(GetMeasureDiff(set_point, {.Ia = 0.001, .Ib = 0.01, .Ic = 0.05}), 0, 1e-9);
    Meter().StdMeterPerPhaseRange = true;
    EXPECT_NEAR(GetMeasureDiff(set_point, {.Ia = 0.1, .Ib = 0.1, .Ic = 0.05}), 0, 1e-9);
}

TEST_F(Deviation, LogShowsReadingAndFigures) {
    StartLog();
    GetMeasureDiff({.Ua = 10000, .Ia = 500}, {.Ua = 101, .Ia = 5.1, .PhiA = 1.8});
    EXPECT_THAT(TakeLog(), Contains("getmeasurediff=measUa:101.0000,measUb:0.0000,measUc:0.0000,"
                                    "measIa:5.1000,measIb:0.0000,measIc:0.0000,"
                                    "measAngA:1.80,measAngB:0.00,measAngC:0.00,"
                                    "UaErr:1.0000,UbErr:0.0000,UcErr:0.0000,"
                                    "IaErr:2.0000,IbErr:0.0000,IcErr:0.0000,"
                                    "angAErr:0.5000,angBErr:0.0000,angCErr:0.0000,,Errmax:2.0000"));
}

TEST_F(Deviation, OnlyTheToleranceCheckWidensForSmallValues) {
    Output().OutputParams = {.Ua = 2000, .Ic = 100};
    Meter().MeasuredData = {.Ua = 20.5, .Ub = 230, .Ic = 10.25};
    Meter().ReviseScale = 10;
    EXPECT_FALSE(OutputOutOfTolerance(0.8));
    EXPECT_TRUE(OutputOutOfTolerance(0.6));
    EXPECT_EQ(CheckOutputUI(2.4), kVoltageDeviates | kCurrentDeviates);
    EXPECT_EQ(CheckOutputUI_RC(2.4), kCurrentDeviates);
    EXPECT_EQ(CheckOutputUI(2.6), 0);

    Output().OutputParams = {.Ub = 22500};
    EXPECT_TRUE(OutputOutOfTolerance(0.8));
    EXPECT_EQ(CheckOutputUI(0.8), kVoltageDeviates);
}

using Stability = BenchTest;

TEST_F(Stability, FiguresOfAWindow) {
    EXPECT_NEAR(CalcStability(std::array{98.0, 102.0, 100.0}), 2, 1e-9);
    EXPECT_NEAR(CalcStability(std::array{4.0, 2.0, 0.0}), 100, 1e-9);  // of the mean
    EXPECT_EQ(CalcStability(std::array{0.0, 0.0, 0.0}), 0);
    EXPECT_EQ(CalcStability(std::array{220.0}), 1000);
    EXPECT_NEAR(CalcAngleStability(std::array{356.4, 3.6, 0.0}), 1, 1e-9);
    EXPECT_EQ(CalcAngleStability(std::array{60.0}), 1000);
}

TEST_F(Stability, LevelJudgesTheNewestReadingsOfTheChannelsThatAreSet) {
    using enum StableLevel;
    Output().OutputParams = {.Ua = 10000, .Ib = 500};
    std::vector<Power_Data> readings{{.Ua = 7},
                                     {.Ua = 98, .Ub = 1, .Ib = 5, .PhiA = 10, .PhiB = 10},
                                     {.Ua = 102, .Ub = 9, .Ib = 5, .PhiA = 90, .PhiB = 90},
                                     {.Ua = 100, .Ia = 1, .Ib = 5, .Ic = 1}};
    EXPECT_EQ(GetStableLevel(readings, 3, {3, 2}), Stable);
    EXPECT_EQ(GetStableLevel(readings, 3, {2, 1.9}), Settled);
    EXPECT_EQ(GetStableLevel(readings, 3, {1.9, 1}), Unstable);
    EXPECT_EQ(GetStableLevel(readings, 4, {3, 2}), Unstable);
    EXPECT_EQ(GetStableLevel(readings, 5, {1e9, 1e9}), Unstable);
    EXPECT_EQ(GetStableLevelCurrent(readings, 3, {0, 0}), Stable);

    readings.back().Ic = 0.09;
    EXPECT_EQ(GetStableLevel(readings, 3, {0.21, 0.19}), Settled);
    Output().OutputParams.WaveType = 6;
    EXPECT_EQ(GetStableLevel(readings, 3, {0.11, 0.09}), Settled);

    Output().OutputParams.Ia = 100;  // brings in the angle of phase A, which no leniency covers
    for (Power_Data& reading : readings) reading.Ia = 1;
    EXPECT_EQ(GetStableLevel(readings, 3, {10, 10}), Unstable);
}

}  // namespace
}  // namespace qkcom
