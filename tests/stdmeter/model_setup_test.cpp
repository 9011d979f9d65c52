// From a host's model text to the canonical name, the ports and the values of the model.
#include "stdmeter/model_setup.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

class ModelSetup : public BenchTest {
protected:
    ModelSetup() { SourceLink().SourceIMax = 120; }

    static std::string SetUpAs(const std::string& text) {
        GetStdConstByModel(220, 5, text.c_str());
        return Meter().StdMeterModel;
    }

    // What the set-up left in an entry, on one line.
    static std::string Described(const TSerialPort& entry) {
        return Cat(entry.Model, " elements=", entry.GearInfo.PhaseNum, " poll=", entry.PollDelay,
                   Meter().HModelFlag ? " H" : "", entry.GearInfo.MModel ? " M" : "",
                   entry.ThreePhaseIndependent ? " per-phase" : "");
    }
    static std::string Grades(const TSerialPort& entry) {
        return Cat(entry.BpGrade1, ' ', entry.BpGrade2, ' ', entry.SampleTime, " stable ", entry.StableGrade1,
                   ' ', entry.StableGrade2, ' ', entry.StableGrade3, ' ', entry.StableGrade4);
    }
    static const TSerialPort& Slot(int index) { return *Ports().StdMeterPort.at(index); }

    sim::Line& line = Com(kMeterCom);
};

TEST_F(ModelSetup, EverySpellingFindsItsMeter) {
    const std::pair<const char*, const char*> cases[] = {
        {"qk8626c-77 QK8626C-76 QK8622 QK-8622 QK8627 QK-8627 QJ6627 QJ-6627 VPL677-27 QW8626C QK-8622A",
         "QN8626C-77 elements=3 poll=0.35"},
        {"QK8622H QK8627H qk-8622h QK-8627H", "QN8626C-77 elements=3 poll=0.35 H"},
        {"QK8424C-76 QK8422 QK-8422 QK8427 QK-8427 QJ6526 QJ-6526 QK8422A",
         "QN8424C-76 elements=1 poll=0.35"},
        {"QK8422H QK8427H QK-8422H QK-8427H", "QN8424C-76 elements=1 poll=0.35 H"},
        {"QK8424C-77", "QN8424C-77 elements=1 poll=0.35"},
        {"QK8622B QK-8622B QK8627B QK-8627B", "QK8622B elements=3 poll=0.2 per-phase"},
        {"QK8622M QK-8622M QK8627M QK-8627M", "QK8622B elements=3 poll=0.2 M per-phase"},
        {"QK8422B QK-8422B QK8427B QK-8427B", "QK8622B elements=1 poll=0.2"},
        {"QK8422M QK-8422M QK8427M QK-8427M", "QK8622B elements=1 poll=0.2 M"},
        {"QK8672 QK-8672", "QK8672 elements=3 poll=0.75"},
        {"QK8672H QK-8672H", "QK8672 elements=3 poll=0.75 H"},
        {"QK8244 QK-8244", "QK8244 elements=3 poll=0.2"},
        {"QK3622 QK-3622", "VD-3622 elements=3 poll=0.3"},
        {"VD-6222D VD-6222D4 VD-6222D6 VD-6222D7 VD-6222D9", "VD-6222D elements=3 poll=0.3"},
        {"vd-6222b", "VD-6222B elements=1 poll=0.3"},
        {"rx30 RX-30-xy", "RX-30 elements=3 poll=0.75"},
        {"6436p QK-6436P", "QK6436P elements=1 poll=0.75"},
        {"MTE-K2006", "MTE-K2006 elements=3 poll=0.75"},
        {"YT194U", "YT194U elements=1 poll=0.7"},
        {"QJ6427", "QJ6427 elements=1 poll=0.75"},
    };
    for (const auto& [spellings, description] : cases) {
        for (const std::string& spelling : SplitToArray(spellings, ' ')) {
            SetUpAs(spelling + ",4");
            EXPECT_EQ(Meter().StdMeterModel, Slot(0).Model);
            EXPECT_EQ(Described(Slot(0)), description) << spelling;
            EXPECT_TRUE(InitMultiStdMeter(spelling.c_str(), 1, kMeterCom));
            EXPECT_EQ(Described(Slot(1)), description) << spelling;
        }
    }
}

TEST_F(ModelSetup, TheSourceDecidesSomeNamesAndTheCurrentTerminals) {
    SetUpAs("QK8622,4");
    EXPECT_EQ(Slot(0).GearInfo.CurrentPort, "[0;1]=1,(1;10]=10,(10;100]=100");
    SetUpAs("VG6422");
    EXPECT_EQ(Slot(0).GearInfo.CurrentPort, "[0;120]=100");
    SourceLink().SourceProtocolVersion = 1;
    EXPECT_EQ(SetUpAs("QJ6526"), "QN8424C-77");

    SourceLink().SourceIMax = 150;
    EXPECT_EQ(SetUpAs("QN8424C-76-722A"), "QN8424C-76_K7");
    EXPECT_EQ(SetUpAs("QK8622A"), "QN8626C-77_K7");
    EXPECT_EQ(Slot(0).GearInfo.CurrentPort, "[0;2]=2,(2;20]=20,(20;240]=200");
    SetUpAs("VG6422");
    EXPECT_EQ(Slot(0).GearInfo.CurrentPort, "[0;240]=200");
}

TEST_F(ModelSetup, VariantsAreRecomputedButASingleVoltageRangeStays) {
    const std::pair<const char*, int> variants[] = {
        {"VD-6222D4", 1}, {"VD-6222D7", 2}, {"VD-6222D6", 3}, {"VD-6222D9", 4}, {"VD-6222D", 0}};
    for (const auto& [text, variant] : variants) {
        SetUpAs(text);
        EXPECT_EQ(Meter().Vd6222Variant, variant);
        EXPECT_EQ(Meter().IsVd6222D9, variant == 4);
    }

    EXPECT_FALSE(Options().StdMeterOneVoltRange);
    const std::pair<const char*, int> ranges[] = {
        {"QK8622A_120", 120}, {"QK8622", 120}, {"QK8622A_X", 480}, {"QK-8422A_60", 60}, {"QK8422A", 480}};
    for (const auto& [text, volts] : ranges) {
        SetUpAs(text);
        EXPECT_TRUE(Options().StdMeterOneVoltRange);
        EXPECT_EQ(Meter().OneRangeVolt, volts) << text;
    }
}

TEST_F(ModelSetup, LineSettingsAndGradesStayUntilAnotherModelBringsItsOwn) {
    const std::tuple<const char*, int, const char*> series[] = {
        {"QK8622,4", 9600, "0.05 0.1 3 stable 0.05 0.2 0.05 0.2"},
        {"my rd31", 57600, "0.02 0.1 5 stable 0.05 0.2 0.05 0.2"},
        {"VD-3622", 57600, "0.02 0.1 5 stable 0.1 0.3 0.1 0.3"},
        {"MTE-K2008", 19200, "0.01 0.1 5 stable 0.1 0.3 0.1 0.3"},
        {"VLW 722.6", 4800, "0.01 0.1 5 stable 0.1 0.3 0.1 0.3"},
        {"PS194U", 4800, "0.01 0.1 5 stable 1 2 1 2"},
        {"QK8244", 9600, "0.01 0.1 5 stable 1 2 1 2"},
    };
    for (const auto& [text, baud, grades] : series) {
        SetUpAs(text);
        EXPECT_EQ(line.settings.baud, baud) << text;
        EXPECT_EQ(Grades(Slot(0)), grades) << text;
    }
}

TEST_F(ModelSetup, TheTextMayNameThePortsOfMeterAndBus) {
    Com(kBusCom);
    EXPECT_EQ(SetUpAs("[无],4,5"), "");
    EXPECT_EQ(SetUpAs("qk-8622h,99,5"), "QK-8622H");
    EXPECT_FALSE(Meter().HModelFlag || line.is_open || Com(kBusCom).is_open);

    EXPECT_EQ(SetUpAs("qk-8622h,x,99"), "QN8626C-77");
    EXPECT_EQ(SetUpAs("qk-8622h,4,5"), "QN8626C-77");
    EXPECT_EQ(Slot(0).PortNo, kMeterCom);
    EXPECT_EQ(Ports().ErrUnitPort->PortNo, kBusCom);
}

TEST_F(ModelSetup, AFurtherMeterKeepsItsValuesToItself) {
    EXPECT_TRUE(InitMultiStdMeter("YT194U", 10, kMeterCom));
    EXPECT_EQ(Grades(Slot(10)), "0.05 0.1 3 stable 1 2 1 2");
    EXPECT_TRUE(InitMultiStdMeter("rd31", 10, kMeterCom));
    EXPECT_EQ(Slot(10).Model, "RD31");
    EXPECT_EQ(line.settings.baud, 57600);
    EXPECT_EQ(Grades(Slot(10)), "0.02 0.1 5 stable 0.05 0.2 0.05 0.2");
    EXPECT_TRUE(InitMultiStdMeter("QK8622A_120", 10, kMeterCom));
    EXPECT_EQ(Meter().OneRangeVolt, 480);

    EXPECT_EQ(Ports().StdMeterPortSetting, "9600,N,8,1");
    EXPECT_EQ(Config().SampleTIME, 3);
    EXPECT_FALSE(Options().StdMeterOneVoltRange);

    EXPECT_FALSE(InitMultiStdMeter("QK8622", 11, kMeterCom));
    EXPECT_FALSE(InitMultiStdMeter("QK8622", -1, kMeterCom));
    EXPECT_FALSE(InitMultiStdMeter("VG6422", 10, kMissingCom));
    EXPECT_EQ(Slot(10).Model, "QN8626C-77");
}

TEST_F(ModelSetup, TheBareNormaliserKnowsFewerSpellings) {
    const std::pair<const char*, const char*> cases[] = {
        {"qk8427b,4", "QK8622B"}, {"xrd31", "RD-31"},     {"VD-6222D7", "VD-6222D"}, {"[无]", ""},
        {"QK8622A", "QK8622A"},   {"QK8672H", "QK8672H"}, {"rx30", "RX30"},          {"6436P", "6436P"}};
    for (const auto& [text, name] : cases) EXPECT_EQ(NormaliseStdModel(text), name);
}

}  // namespace
}  // namespace qkcom
