// The meters that are read by text command: the QK8244, and any through ReadCommonStdMeter.
#include "foundation/serial/port_registry.h"
#include "stdmeter/meter_state.h"
#include "tests/stdmeter/a3/a3_test.h"

namespace qkcom {
namespace {

sim::Bytes A4Frame(std::string_view text) { return A3Frame(text, sim::kA4Head); }

// "1,2,3,...": each field holds its own number.
std::string Fields(int count) { return count == 1 ? "1" : Cat(Fields(count - 1), ',', count); }

class Qk8244 : public A3Test {
protected:
    std::string Store(const sim::Bytes& reply) {
        EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
        line.Script({reply});
        TextBuffer text{"MeterData4W"};
        EXPECT_TRUE(StdMeter_Read(text, "QK8244,4", kSourceCom));
        return text.Text();
    }
};

TEST_F(Qk8244, HandsOutItsOwnListAndStoresCurrentsByTheCoilsRatio) {
    const sim::Bytes reply = A4Frame("READ:MEA=" + Fields(12) + ';');
    EXPECT_EQ(ListOf(StdMeter_Read, "qk-8244", reply), Fields(12));
    EXPECT_THAT(line.TakeSentText(), ElementsAre(A4Frame("READ:MEA=?;")));

    EXPECT_EQ(Store(reply), Fields(12));
    const Power_Data& m = Meter().MeasuredData;
    EXPECT_THAT((std::array{m.Ia, m.Ib, m.Ic, m.U2a, m.U2b, m.U2c}), ElementsAre(0.2, 0.4, 0.6, 4, 5, 6));
    EXPECT_THAT(m.MeterExtra, ElementsAre(7, 8, 9, 10, 11, 12));
}

TEST_F(Qk8244, AnyOtherAnswerIsNoReading) {
    const sim::Bytes short_list = A4Frame("READ:MEA=" + Fields(11) + ';');
    for (const sim::Bytes& reply : {short_list, short_list.substr(0, 20), A4Frame("READ:"), sim::Bytes{}}) {
        EXPECT_EQ(Store(reply), "");
        EXPECT_EQ(Meter().MeasuredData.Ia, 0);
    }
    EXPECT_EQ(ListOf(StdMeter_Read, "QK8244", A4Frame("SET:OK;")), "");
}

TEST_F(Qk8244, RangesAreFollowedByTheCoilsRatioOnceAnswered) {
    line.Script({A4Frame("SET:OK;"), A4Frame("SET:OK;"), A4Frame("SET:")});
    EXPECT_TRUE(Set_Standard_Meter_Range(1, 57.7, 1.5, "QK8244,4", kMeterCom));
    EXPECT_NEAR(LastGap(), 0.3, 0.01);
    EXPECT_FALSE(Set_Standard_Meter_Range(1, 201, 0.25004, "QK8244,4", kMeterCom));
    EXPECT_THAT(line.TakeSentText(),
                ElementsAre(A4Frame("SET:STALL=1,100,100,100,1,2.5,2.5,2.5;"), A4Frame("SET:MACHINE=100,500"),
                            A4Frame("SET:STALL=1,400,400,400,1,0.25,0.25,0.25;")));
}

class CommonMeter : public A3Test {
protected:
    bool Read(const std::string& model, int phase_mode, const std::string& fields) {
        line.Script({A3Frame(Cat("READ:PHASEMODE=", phase_mode, ';'))});
        if (!fields.empty()) line.Script({A3Frame("READ:MEA=" + fields + ';')});
        return ReadCommonStdMeter(list, (model + ",4").c_str(), kMeterCom);
    }

    TextBuffer list;
};

TEST_F(CommonMeter, ThePhaseModeChoosesTheFields) {
    const struct {
        const char* model;
        int phase_mode, wiring;
        std::array<double, 6> volts_and_angles;
    } cases[] = {
        {"QK8622B", 0, 1, {4, 5, 6, 22, 23, 24}}, {"QK8622B", 4, 2, {7, 0, 8, 25, 0, 26}},
        {"QK8622B", 5, 6, {7, 0, 8, 25, 0, 26}},  {"QK8622B", 9, 9, {4, 5, 6, 22, 23, 24}},
        {"QK8422B", 0, 0, {4, 0, 0, 22, 23, 24}}, {"QK8422B", 4, 7, {4, 0, 0, 22, 23, 24}},
    };
    for (const auto& c : cases) {
        Power_Data& m = Meter().MeasuredData = {};
        EXPECT_TRUE(Read(c.model, c.phase_mode, Fields(30)));
        EXPECT_EQ(list.Text(), Fields(30));
        EXPECT_THAT(line.TakeSentText(), ElementsAre(A3Frame("READ:PHASEMODE=?"), A3Frame("READ:MEA=?;")));
        EXPECT_EQ(MainMeter()->GearInfo.LastPhaseType, c.wiring);
        EXPECT_EQ((std::array{m.Ua, m.Ub, m.Uc, m.PhiA, m.PhiB, m.PhiC}), c.volts_and_angles);
        EXPECT_THAT((std::array{m.Ia, m.Ib, m.Ic, m.AngUb, m.AngUc}), ElementsAre(1, 2, 3, 27, 29));
    }
}

TEST_F(CommonMeter, OnlyAWholeListIsStored) {
    for (const std::string& fields : {Fields(29), std::string{}}) {
        EXPECT_FALSE(Read("QK8622B", 0, fields));
        EXPECT_EQ(list.Text(), "");
    }
    StartLog();
    line.Script({A3Frame("READ:PHASEMODE=0;"), A3Frame("READ:MEA=;")});
    EXPECT_FALSE(ReadCommonStdMeter(list, "QK8622B,4", kMeterCom));
    EXPECT_THAT(TakeLog(), testing::Contains("splitstringErr=READ:MEA=;"));

    EXPECT_TRUE(Read("QK8622B", 0, Fields(28) + ",x,30"));
    EXPECT_EQ(Meter().MeasuredData.Ia, 0);
}

}  // namespace
}  // namespace qkcom
