// The way of a range setting to the setter of its model.
#include "stdmeter/ranges/range_setting.h"

#include "foundation/serial/port_registry.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "stdmeter/model_setup.h"
#include "tests/sim/instruments/a3_wire.h"
#include "tests/sim/instruments/modbus_slave.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

class RangeSetting : public BenchTest {
protected:
    // The commands of the QN family, and those of the QK8244's text channel.
    static void AcknowledgeAsQn() {
        Com(kMeterCom).AnswerWith([](const sim::Bytes& command) -> sim::Bytes {
            if (command.ends_with('\r')) return command.substr(0, 2) + "ACK;";
            return sim::A3Bodies(command, sim::kA4Head).empty() ? "" : sim::A3Frame("SET:OK;", sim::kA4Head);
        });
    }
    static std::vector<std::string> Sent() { return Com(kMeterCom).TakeSentText(); }
};

TEST_F(RangeSetting, AnySpellingOfTheModelIsSetAndGivenTimeToSettle) {
    AcknowledgeAsQn();
    EXPECT_TRUE(Set_Standard_Meter_Range(5, 220, 5, "qk-8622", kMeterCom));
    EXPECT_THAT(Sent(), ElementsAre("MS1\r", "UB1\r", "IB05\r"));

    const double full = Duration([] { Set_Standard_Meter_Range(5, 220, 5, "qk-8622", kMeterCom); });
    const double bare = Duration([] { SetStdMeterPara("QN8626C-77_K7", 5, 220, 5, kMeterCom); });
    EXPECT_NEAR(full - bare, 0.5, 0.01);
}

TEST_F(RangeSetting, FailsWithoutAPortOrAnAnswer) {
    Com(kMeterCom);
    EXPECT_FALSE(Set_Standard_Meter_Range(1, 220, 5, "SFERE", kMissingCom));
    EXPECT_FALSE(SetStdMeterPara("SFERE", 1, 220, 5, kMissingCom));
    EXPECT_FALSE(Set_Standard_Meter_Range(1, 220, 5, "QK8622", kMeterCom));
    EXPECT_FALSE(SetStdMeterPara("QN8626C-77", 1, 220, 5, kMeterCom));
}

TEST_F(RangeSetting, TheLowCurrentModeEnlargesAllButTheBareSetting) {
    AcknowledgeAsQn();
    Options().ReviseMode = 2;
    const std::pair<double, const char*> cases[] = {
        {0.0012, "IB09\r"}, {0.0013, "IB0B\r"}, {0.012, "IB09\r"}, {0.013, "IB0B\r"}};
    for (const auto& [amperes, command] : cases) {
        Set_Standard_Meter_Range(1, 220, amperes, "QK8622", kMeterCom);
        EXPECT_EQ(Sent().back(), command) << amperes;
    }
    SetStdMeterPara("QN8626C-77_K7", 1, 220, 0.012, kMeterCom);
    EXPECT_EQ(Sent().back(), "IB0B\r");
}

TEST_F(RangeSetting, TheBareSettingKnowsFewerModels) {
    AcknowledgeAsQn();
    for (const char* model : {"", "SFERE", "YT194E-9S4", "YT194E-9S4-1A"}) {
        EXPECT_TRUE(Set_Standard_Meter_Range(1, 220, 5, model, kMeterCom));
        EXPECT_TRUE(SetStdMeterPara(model, 1, 220, 5, kMeterCom));
        EXPECT_THAT(Sent(), IsEmpty()) << model;
    }
    for (const char* model : {"PS194U", "YT194U", "XY194"}) {
        EXPECT_TRUE(Set_Standard_Meter_Range(1, 220, 5, model, kMeterCom));
        EXPECT_THAT(Sent(), IsEmpty()) << model;
    }
    for (const char* model :
         {"PS194U", "YT194U", "RX-30", "QK6646M", "QK6436P", "QK8244", "QKSOURCE1.0", "sfere"}) {
        SetStdMeterPara(model, 1, 220, 5, kMeterCom);
        EXPECT_THAT(Sent(), ElementsAre("MS0\r", "UB1\r", "IB\r")) << model;
    }
}

// Each of these meters answers a range setting in a way that shows a damaged or cut-short answer: by an
// acknowledgement that repeats the command, a CRC or a sum.
TEST_F(RangeSetting, ADamagedAnswerIsNoSuccess) {
    AcknowledgeAsQn();
    sim::Line& line = Com(kMeterCom);
    line.Add<sim::ModbusSlave>(55);
    line.Add<sim::ModbusSlave>(0xB1);
    const std::function<bool(const char*)> exports[] = {
        [](const char* model) { return Set_Standard_Meter_Range(1, 220, 5, model, kMeterCom); },
        [](const char* model) { return SetStdMeterPara(model, 1, 220, 5, kMeterCom); },
    };
    // The QK8244 takes its settings on the main meter's port.
    for (const char* model : {"QN8626C-77", "QKSOURCE1.0", "QK6436P", "QK6646M", "QK8244,4", "VD-6222D9"}) {
        for (const auto& set_range : exports) {
            EXPECT_TRUE(set_range(model)) << model;
            line.corrupt_replies = 1000;
            EXPECT_FALSE(set_range(model)) << model << ", corrupt";
            line.corrupt_replies = 0;
            line.truncate_replies = 1000;
            EXPECT_FALSE(set_range(model)) << model << ", cut short";
            line.truncate_replies = 0;
        }
    }
}

TEST_F(RangeSetting, PerPhaseRangesAreRefusedForOtherModelsAfterTheSameWait) {
    AcknowledgeAsQn();
    StdMeter_SetupModel(Cat("QK8622,", kMeterCom));
    const PortHandle port = MainMeterHandle();
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(SetStdMeterRangePerPhase(port, 1, Gears::All(60))); }), 0.5,
                0.01);
    EXPECT_THAT(Sent(), IsEmpty());
}

using sim::QnMeter;
using Ranges = QnMeter::Ranges;

class RangesAroundAnOutput : public OutputTest {};

TEST_F(RangesAroundAnOutput, AfterASettingByHandTheNextOutputSetsItsOwnRangesAgain) {
    const std::function<bool()> by_hand[] = {
        [] { return Set_Standard_Meter_Range(1, 57.7, 0.1, "QN8626C-77", kMeterCom); },
        [] { return SetStdMeterPara("QN8626C-77", 1, 57.7, 0.1, kMeterCom); },
    };
    for (const auto& set_by_hand : by_hand) {
        const QnMeter& meter = Wire<QnMeter>("QN8626C-77");
        ASSERT_TRUE(Adjust(220, 5));
        ASSERT_TRUE(Power_Off(kSourceCom));
        ASSERT_TRUE(set_by_hand());
        ASSERT_EQ(meter.PresentRanges(), (Ranges{60, 0.1}));
        ASSERT_TRUE(Adjust(220, 5));
        EXPECT_EQ(meter.PresentRanges(), (Ranges{240, 5}));
        EXPECT_THAT(meter.overloads, IsEmpty());
    }
}

// A raw frame may set a range, as "C1003000" sets the VG6422's 30 V range.
TEST_F(RangesAroundAnOutput, AfterRawFramesTheNextOutputSetsItsOwnRangesAgain) {
    Wire("VG6422");
    const auto voltage_ranges_sent = [] {
        std::vector<sim::Bytes> sent;
        for (const std::string& write : Com(kMeterCom).TakeSentText()) {
            for (const sim::Bytes& body : sim::A3Bodies(write)) {
                if (body.starts_with('\xC1')) sent.push_back(body);
            }
        }
        return sent;
    };
    ASSERT_TRUE(Adjust(220, 5));
    ASSERT_TRUE(Adjust(220, 5));
    ASSERT_THAT(voltage_ranges_sent(), Contains(Hex("C1 02 40 00")));
    ASSERT_TRUE(Adjust(220, 5));
    ASSERT_THAT(voltage_ranges_sent(), IsEmpty()) << "the meter is known to be in its 240 V range";

    TextBuffer reply;
    ASSERT_TRUE(Comm_VG6422_All(reply, "C1003000", 0, "VG6422", kMeterCom));
    ASSERT_THAT(voltage_ranges_sent(), ElementsAre(Hex("C1 00 30 00")));
    ASSERT_TRUE(Adjust(220, 5));
    EXPECT_THAT(voltage_ranges_sent(), Contains(Hex("C1 02 40 00")));
}

// Its 30 V range, which only a setting by hand chooses, lies below the 60 V range on which a 57.7 V output
// runs.
TEST_F(RangesAroundAnOutput, AQk8622bLeavesA30VoltRangeSetByHandBeforeTheOutput) {
    const sim::Qk8622b& meter = Wire("QK8622B");
    ASSERT_TRUE(SetStdMeterPara("QK8622B", 1, 20, 5, kMeterCom));
    ASSERT_EQ(meter.ranges.u, (std::array<double, 3>{30, 30, 30}));
    ASSERT_TRUE(Adjust(57.7, 5));
    EXPECT_EQ(meter.ranges.u, (std::array<double, 3>{60, 60, 60}));
}

// Such a bench has the meters of 200 A, whose ranges are 2, 20 and 200 A at the top of their terminals.
TEST_F(RangesAroundAnOutput, ABenchOf150AmperesUsesTheRangesOf200Amperes) {
    const QnMeter& qn = Wire<QnMeter>("QN8626C-77", 0x060F);
    ASSERT_TRUE(Adjust(220, 1.5));
    EXPECT_EQ(qn.PresentRanges(), (Ranges{240, 2}));
    EXPECT_EQ(qn.settings.back(), "IB06");

    const sim::Qk8622b& qk8622b = Wire("QK8622B", 0x060F);
    ASSERT_TRUE(Adjust(220, 1.5));
    EXPECT_EQ(qk8622b.ranges.i, (std::array<double, 3>{2, 2, 2}));
    ASSERT_TRUE(Adjust(220, 120));
    EXPECT_EQ(qk8622b.ranges.i, (std::array<double, 3>{200, 200, 200}));
}

}  // namespace
}  // namespace qkcom
