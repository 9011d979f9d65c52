// Which ranges are set before an output, and which after it.
#include "stdmeter/ranges/bookkeeping.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

// Such as "before 5", "after 2.5", "before 120, after 5", or "" for no change.
std::string Steps(bool before, double range_before, bool after, double range_after) {
    std::vector<std::string> steps;
    if (before) steps.push_back(Cat("before ", range_before));
    if (after) steps.push_back(Cat("after ", range_after));
    return Join(steps, ", ");
}

class Bookkeeping : public BenchTest {
protected:
    // A loaded meter in the ranges 240 V and 5 A.
    static void Use(const std::string& model, double source_max = 120) {
        Com(kMeterCom);
        SourceLink().SourceIMax = source_max;
        StdMeter_SetupModel(Cat(model, ",", kMeterCom));
        Gear().Last = {240, 240, 240, 5, 5, 5, 240, 5};
        Gear().PhaseType = Gear().LastPhaseType = 1;
        for (const int phase : kPhases) {
            Meter().MeasuredData.U(phase) = Meter().MeasuredData.U2(phase) = 220;
            Meter().MeasuredData.I(phase) = 1;
        }
    }

    static TGearInfo& Gear() { return MainMeter()->GearInfo; }
    static void Plan(double volts, double amperes) {
        Gear_GetInfo(0, TdbArray(3, amperes), TdbArray(3, volts));
    }
    static std::string CurrentSteps() {
        return Steps(Gear().IfBeforeI, Gear().Before.I, Gear().IfAfterI, Gear().After.I);
    }
    static std::string VoltageSteps() {
        return Steps(Gear().IfBeforeU, Gear().Before.U, Gear().IfAfterU, Gear().After.U);
    }
};

TEST_F(Bookkeeping, ARisingAndAFallingSeries) {
    Use("QK8622");
    Gear().Last = Gears::All(kUnknownGear);
    const struct {
        double volts, amperes;
        const char *voltage_steps, *current_steps;
        bool other_terminal;
    } points[] = {
        {57.7, 0.01, "before 480, after 60", "before 120, after 0.0125", true},
        {57.7, 1, "", "before 1", false},
        {100, 1.5, "before 120", "after 2.5", true},  // a smaller share of the large terminal
        {220, 10, "before 240", "before 10", false},
        {380, 100, "before 480", "before 100", true},
        {380, 120, "", "", false},
        {242, 5, "after 240", "after 5", true},
        {0, 0, "", "", false},
        {57.7, 0.5, "after 60", "before 0.5", true},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(Cat(point.volts, " V, ", point.amperes, " A"));
        Plan(point.volts, point.amperes);
        EXPECT_EQ(VoltageSteps(), point.voltage_steps);
        EXPECT_EQ(CurrentSteps(), point.current_steps);
        EXPECT_EQ(Gear().IfChangeCurrentPort, point.other_terminal);
        EXPECT_EQ(Gear().IfBefore, Gear().IfBeforeU || Gear().IfBeforeI);
        EXPECT_EQ(Gear().IfAfter, Gear().IfAfterU || Gear().IfAfterI);
        Gear().Last = Gear().Dest;
    }
}

TEST_F(Bookkeeping, CurrentRangesCompareByTheirShareOfTheTerminal) {
    const struct {
        const char* model;
        double source_max, present, wanted;
        const char* steps;
    } cases[] = {
        {"QK8622", 120, 1, 100, "before 100"},     {"QK8622", 200, 20, 2, "before 2"},
        {"QK8622", 200, 20, 50, "before 50"},      {"QK8422B", 120, 10, 25, "after 25"},
        {"QK8422B", 120, 0.25, 2.5, "before 2.5"}, {"QK8422B", 200, 20, 50, "after 50"},
        {"QK8422B", 200, 2, 5, "after 5"},         {"QK8422M", 120, 10, 25, "before 25"},
    };
    for (const auto& c : cases) {
        Use(c.model, c.source_max);
        Gear().Last.I = c.present;
        Plan(220, c.wanted);
        EXPECT_EQ(CurrentSteps(), c.steps) << c.model << " from " << c.present;
    }
}

TEST_F(Bookkeeping, WithoutCurrentASmallerRangeIsSetAtOnce) {
    Use("QK8422");
    Meter().MeasuredData = {};
    Plan(57.7, 2);
    EXPECT_EQ(CurrentSteps(), "before 2.5");
    EXPECT_EQ(VoltageSteps(), "after 60");
    EXPECT_EQ(Gear().Dest.Ia, kUnknownGear);  // one element has no phases
}

TEST_F(Bookkeeping, EachPhaseOfAQk8622bIsDecidedByItself) {
    Use("QK8622B");
    Meter().MeasuredData.Uc = 0;
    Gear_GetInfo(0, {10, 2, 0}, {380, 100, 50});
    const Gears& before = Gear().Before;
    const Gears& after = Gear().After;
    EXPECT_THAT((TdbArray{before.Ua, before.Ub, before.Uc, before.Ia, before.Ib, before.Ic}),
                ElementsAre(480, 240, 60, 10, 5, 10));
    EXPECT_THAT((TdbArray{after.Ua, after.Ub, after.Uc, after.Ia, after.Ib, after.Ic}),
                ElementsAre(480, 120, 60, 10, 2.5, 10));
    EXPECT_EQ(VoltageSteps(), "before 480, after 480");
    EXPECT_EQ(CurrentSteps(), "before 10, after 10");

    Gear().Last.Ua = Gear().Last.Ia = kUnknownGear;
    Plan(220, 5);
    EXPECT_THAT((TdbArray{before.Ub, before.Ic, after.Ub, after.Ic}), ElementsAre(480, 120, 240, 5));
}

TEST_F(Bookkeeping, ThreeWireModesAreMeasuredFourWireFirst) {
    Use("QK8622");
    const struct {
        int wiring, present, wave;
        int with_ranges, final;
        bool due;
    } cases[] = {{1, 1, 0, 1, 1, false},
                 {2, 2, 0, 1, 2, true},
                 {4, 5, 0, 5, 4, true},
                 {6, 1, 5, 5, 5, true},
                 {3, 1, 5, 3, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wiring);
        Gear().PhaseType = c.wiring;
        Gear().LastPhaseType = c.present;
        Output().OutputParams.WaveType = c.wave;
        Plan(220, 5);
        EXPECT_EQ(Gear().PhaseTypeBefore, c.with_ranges);
        EXPECT_EQ(Gear().PhaseTypeAfter, c.with_ranges);
        EXPECT_EQ(Gear().PhaseTypeFinal, c.final);
        EXPECT_EQ(Gear().IfBefore, c.due);
    }
}

TEST_F(Bookkeeping, TheWishToKeepTheRangesLapsesWhenOneMustGrow) {
    Use("QK8622");
    Set_Standard_Meter_SameRange();
    Plan(100, 5);
    EXPECT_TRUE(Meter().StdMeterSameRange);
    Plan(100, 6);
    EXPECT_FALSE(Meter().StdMeterSameRange);
}

TEST_F(Bookkeeping, TransformerRatioAndAmplifierLimitsReplaceTheTargets) {
    Use("QK8622");
    Options().HmcIDen = 5;
    Options().HmcINum = 500;
    Options().SameRangeU = Options().SameRangeI = 1;
    Output().AmpMaxU = 380;
    Plan(100, 100);
    EXPECT_THAT((TdbArray{Gear().Dest.Ub, Gear().Dest.U, Gear().Dest.Ib, Gear().Dest.I}),
                ElementsAre(480, 480, 1, 1));
}

TEST_F(Bookkeeping, CoilModePlansTheCoilChannelInPlaceOfTheVoltage) {
    StartLog();
    Use("QK8244");
    Gear().RcLast = Gears::All(200);
    TakeLog();
    Gear_GetInfoRC({10, 10, 10}, {3, 0, 40.1});
    EXPECT_THAT((TdbArray{Gear().RcDest.Ua, Gear().RcDest.Ub, Gear().RcDest.Uc}), ElementsAre(4, 100, 100));
    EXPECT_EQ(Gear().Dest.U, kUnknownGear);
    EXPECT_EQ(TakeLog().back(),
              "GearUPdate=Dest:U=100;I=10,before:U=200,I=10,Last:200,5,after:100,10,ifbefore:True,"
              "ifafter:True,ifchangeCurrentPort:False,currentPort:[0;120]=100");
}

// On the coil channel, 10 V and 40 V are two ranges apart.
TEST_F(Bookkeeping, CoilVoltageRangesStepAlongTheCoilRanges) {
    Use("QK8244");
    const struct {
        double present, target;
        const char* steps;
    } cases[] = {{10, 40, "before 40"}, {40, 10, "after 10"}, {100, 200, "before 200"}, {20, 15, ""}};
    for (const auto& c : cases) {
        Gear().RcLast = Gears::All(c.present);
        Gear_GetInfoRC({1, 1, 1}, TdbArray(3, c.target));
        EXPECT_EQ(Steps(Gear().RcIfBeforeU, Gear().RcBefore.U, Gear().RcIfAfterU, Gear().RcAfter.U), c.steps)
            << c.present << " V to " << c.target << " V";
    }
}

TEST_F(Bookkeeping, TheLogShowsTheDecision) {
    StartLog();
    Use("QK8622B");
    Gear().PhaseType = 2;
    Plan(100, 25);
    const std::vector<std::string> log = TakeLog();
    EXPECT_THAT(log, testing::Contains("getCurrentPortGear(last,now)_0=10,100"));
    EXPECT_EQ(
        log.back(),
        "GearUPdate_0=SameRange:False,Dest:UaUbUc=120|120|120,IaIbIc=25|25|25,before:240,240,240,5,5,5,"
        "after:120,120,120,25,25,25,last:240,240,240,5,5,5,ifbefore:False,ifafter:True,phasetypeBefore:1,"
        "phasetypeAfter:1,phasetype:2,lastPhasetype:1,PhaseTypeFinal:2,ifchangeCurrentPort:True,"
        "currentPort:[0;1]=1,(1;10]=10,(10;100]=100");
}

}  // namespace
}  // namespace qkcom
