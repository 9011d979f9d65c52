// What each family of meters tells about its ranges, and the check that a setting has arrived.
#include "stdmeter/ranges/read_back.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/ranges/range_setting.h"
#include "tests/sim/instruments/a3_wire.h"
#include "tests/sim/instruments/qk8622b.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

constexpr double kUnknown = kUnknownGear;
constexpr char kAskByFrame[] = "A3 01 03 E4 01 E5";

using sim::A3Frame;

// A QN reading that has nothing but its codes of voltage, current and wiring.
std::string QnReading(bool three_phase, const std::string& codes) {
    return std::string(three_phase ? 309 : 133, '0') + Cat('U', codes[0], 'I', codes[1], 'M', codes[2], ';');
}

class ReadBack : public BenchTest {
protected:
    // A meter of which nothing is known yet.
    static void Use(const std::string& model, double source_max = 120) {
        Line().TakeSent();
        SourceLink().SourceIMax = source_max;
        StdMeter_SetupModel(Cat(model, ",", kMeterCom));
        ForgetStdMeterGear(Gear());
    }

    static sim::Line& Line() { return Com(kMeterCom); }
    static TGearInfo& Gear() { return MainMeter()->GearInfo; }
    static TdbArray Listed(const Gears& g) { return {g.Ua, g.Ub, g.Uc, g.Ia, g.Ib, g.Ic, g.U, g.I}; }
    static TdbArray Alike(double u, double i) { return {u, u, u, i, i, i, u, i}; }
    static Gears Single(double volts, double amperes) { return {0, 0, 0, 0, 0, 0, volts, amperes}; }

    sim::Source source_;
};

TEST_F(ReadBack, QnCodes) {
    const struct {
        const char* model;
        double source_max;
        const char* codes;
        double volts, amperes;
        int wiring;
    } cases[] = {
        {"QK8622", 120, "000", 480, 100, 1},
        {"QK8622", 120, "111", 240, 50, 5},
        {"QK8622", 120, "222", 120, 25, 8},
        {"QK8622", 120, "333", 60, 10, 2},
        {"QK8622", 120, "044", 480, 5, 6},
        {"QK8622", 120, "055", 480, 2.5, 9},
        {"QK8622", 120, "0C0", 480, 0.0125, 1},
        {"QK8622", 120, "4:6", kUnknown, kUnknown, kUnknownGear},
        {"QK8622", 150, "060", 480, 2, 1},
        {"QK8622", 200, "0A0", 480, 0.1, 1},
        {"QK8622", 200, "0B0", 480, 0.05, 1},
        {"QK8422", 120, "170", 240, 0.5, 0},
        {"QK8422", 120, "181", 240, 0.25, 7},
        {"QK8422", 120, "192", 240, 0.1, 10},
        {"QK8422", 120, "1:0", 240, 0.05, 0},
        {"QK8422", 120, "1;0", 240, 0.025, 0},
        {"QK8422", 120, "1C3", 240, kUnknown, kUnknownGear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cat(c.model, " ", c.codes));
        Use(c.model, c.source_max);
        Line().Script({QnReading(Gear().PhaseNum == 3, c.codes)});
        ReadStdMeterGear(0);
        EXPECT_EQ(Listed(Gear().Last), Alike(c.volts, c.amperes));
        EXPECT_EQ(Gear().LastPhaseType, c.wiring);
    }
}

TEST_F(ReadBack, AMeterIsAskedUntilItsRangesAreKnown) {
    StartLog();
    Use("QK8622");
    ReadStdMeterGear(0);
    EXPECT_THAT(Line().TakeSentText(), ElementsAre("DT0\r", "DT0\r", "DT0\r"));
    EXPECT_EQ(Listed(Gear().Last), Alike(kUnknown, kUnknown));

    Line().Script({QnReading(true, "143")});
    ReadStdMeterGear(0);
    ReadStdMeterGear(0);
    EXPECT_THAT(Line().TakeSentText(), ElementsAre("DT0\r"));
    EXPECT_EQ(Meter().StdMeterWiringCode, "3");
    EXPECT_EQ(
        TakeLog().back(),
        "ReadStdMeterGear=bzbxh-lastGear_ua_ub_uc_Ia_ib_ic_U_I_phase:QN8626C-77|240,240,240,5,5,5,240,5,2");
}

TEST_F(ReadBack, AQk8622bTellsEachPhaseAsText) {
    Use("QK8622B");
    Line().Script({A3Frame("READ:STALL=1,60,240,120,1,5,2.5,10;PHASEMODE=1;")});
    ReadStdMeterGear(0);
    EXPECT_THAT(Line().TakeSentText(), ElementsAre(A3Frame("READ:STALL=?;PHASEMODE=?;")));
    EXPECT_THAT(Listed(Gear().Last), ElementsAre(60, 240, 120, 5, 2.5, 10, 240, 10));
    EXPECT_EQ(Gear().LastPhaseType, 5);
}

TEST_F(ReadBack, AQk8622bWhoseTextIsOfNoUseIsAskedByFrameFromThenOn) {
    for (const char* answer : {"OK;", "READ:STALL=1,60,x;PHASEMODE=0;"}) {
        Reload();
        Use("QK8622B");
        Line().Script({A3Frame(answer), A3Frame(Hex("E4 03 024000 002500"))});
        ReadStdMeterGear(0);
        EXPECT_THAT(Line().TakeSent(), ElementsAre(testing::_, kAskByFrame));
        EXPECT_EQ(Listed(Gear().Last), Alike(240, 2.5));
        EXPECT_EQ(Gear().LastPhaseType, 8);

        Use("QK8622B");
        ReadStdMeterGear(0);
        EXPECT_THAT(Line().TakeSent(), ElementsAre(kAskByFrame));
    }
}

TEST_F(ReadBack, BinaryReports) {
    Config().ReadMode8622b = 0;
    const struct {
        const char *model, *report;
        double volts, amperes;
        int wiring;
    } cases[] = {
        {"QK8422B", "00 006000 000005", 60, 0.005, 0},    {"QK8422B", "04 048000 100000", 480, 100, 7},
        {"QK8672", "0A 012000 000500", 120, 5, 7},        {"QK8672", "08 012000 0005F0", 120, kUnknown, 8},
        {"QK8672H", "03 024000 0002500000", 240, 2.5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        Use(c.model);
        Line().Script({A3Frame(Hex(Cat("E4", c.report)))});
        ReadStdMeterGear(0);
        EXPECT_THAT(Line().TakeSent(), ElementsAre(kAskByFrame));
        EXPECT_EQ(Listed(Gear().Last), Alike(c.volts, c.amperes));
        EXPECT_EQ(Gear().LastPhaseType, c.wiring);
    }
}

TEST_F(ReadBack, AK2008MustAnswerWithTwoLines) {
    Use("MTE-K2008");
    Line().Script({"U=1,1,1\r", "U=1,3,2\rI=14,1,18\r"});
    ReadStdMeterGear(0);
    EXPECT_THAT(Line().TakeSentText(), ElementsAre("U;I;\r", "U;I;\r"));
    EXPECT_THAT(Listed(Gear().Last), ElementsAre(65, 260, 130, 1, 0.0025, 6.4, 260, 6.4));
}

TEST_F(ReadBack, TheCoilMeterIsAskedEveryTime) {
    Use("QK8244");
    Gear().Last = Gears::All(60);
    Line().Script({A3Frame("READ:STALL=1,4,100,20,1,2.5,10,5;", sim::kA4Head)});
    ReadStdMeterGearRC();
    EXPECT_THAT(Line().TakeSentText(), ElementsAre(A3Frame("READ:STALL=?;", sim::kA4Head)));
    EXPECT_THAT(Listed(Gear().RcLast), ElementsAre(4, 100, 20, 0, 0, 0, 100, 0));
    EXPECT_THAT(Listed(Gear().Last), ElementsAre(60, 60, 60, 2.5, 10, 5, 60, 10));
}

TEST_F(ReadBack, AMeterWithoutAReportIsJudgedByItsReading) {
    // It speaks the QN protocol under a name of its own, and measures 57.7 V and 1.5 A in phase A.
    Use("OTHER");
    std::string reading = "S";
    for (int field = 0; field < 28; ++field) {
        reading += field == 0 ? "A0030057700" : field == 3 ? "D0030001500" : "X0030000000";
    }
    Line().AnswerWith([=](const sim::Bytes&) { return reading + "U0I0M0;"; });
    Gear().PhaseNum = 3;
    Gear().Last.Uc = 240;
    ReadStdMeterGear(0);
    EXPECT_THAT(Listed(Gear().Last), ElementsAre(60, kUnknown, 240, 1.5, kUnknown, kUnknown, 240, 1.5));

    Use("OTHER");
    ReadStdMeterGear(0);
    EXPECT_THAT(Listed(Gear().Last), ElementsAre(60, kUnknown, kUnknown, 1.5, kUnknown, kUnknown, 60, 1.5));
    EXPECT_EQ(Gear().LastPhaseType, kUnknownGear);
}

TEST_F(ReadBack, TheCheckBelievesAQnMeterAndNotTheRecord) {
    const struct {
        const char *model, *codes;
        double volts, amperes;
        bool met;
    } cases[] = {
        {"QK8622", "140", 240, 5, true},         {"QK8622", "130", 240, 5, false},
        {"QK8622", "240", 240, 5, false},        {"QK8622", "000", 480, 120, true},
        {"QK8622", "1B0", 240, 0.0125, true},  // only the H models have that range
        {"QK8622H", "1B0", 240, 0.0125, false},  {"QK8622A_120", "040", 120, 5, true},
        {"QK8622A_120", nullptr, 120, 5, false},
    };
    for (const auto& c : cases) {
        Use(c.model);
        Gear().Last = Single(c.volts, c.amperes);
        if (c.codes) Line().Script({QnReading(true, c.codes)});
        EXPECT_EQ(StdMeterIsInGear(0, Gear().Last, false), c.met) << c.model << " " << c.amperes;
    }
}

TEST_F(ReadBack, TheCheckKeepsWhatTheSettingAskedFor) {
    // For wiring mode 3 and 12.5 mA this meter is put into "MS1" and its 25 mA range.
    Use("QK8622");
    Line().Script({"MSACK;", "UBACK;", "IBACK;", QnReading(true, "1B1")});
    ASSERT_TRUE(SetStdMeterRange(MainMeterHandle(), 3, 240, 0.0125));
    Gear().Last = Single(240, 0.0125);
    Gear().LastPhaseType = 3;

    EXPECT_TRUE(StdMeterIsInGear(0, Gear().Last, false));
    EXPECT_EQ(Meter().StdMeterWiringCode, "2");
    EXPECT_EQ(Gear().LastPhaseType, 3);
    EXPECT_EQ(Gear().Last.I, 0.0125);
}

TEST_F(ReadBack, TheCheckFollowsAQk8622bPhaseByPhase) {
    auto& meter = Line().Add<sim::Qk8622b>(source_);
    const Gears wanted{60, 240, 480, 120, 5, 0.01, 480, 120};
    for (const bool knows_text : {true, false}) {
        SCOPED_TRACE(knows_text);
        Use("QK8622B");
        meter.knows_text = knows_text;
        meter.ranges = {{120, 120, 120}, {1, 1, 1}};
        Gear().Last = wanted;
        EXPECT_FALSE(StdMeterIsInGear(0, wanted, true));

        ASSERT_TRUE(SetStdMeterRangePerPhase(MainMeterHandle(), 1, wanted));
        EXPECT_TRUE(StdMeterIsInGear(0, wanted, true));
    }
}

}  // namespace
}  // namespace qkcom
