// The VG6422, the VG6422-N and the QK8672, and raw A3 commands.
#include <cmath>

#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "stdmeter/families/a3/meter_constant.h"
#include "stdmeter/meter_state.h"
#include "tests/stdmeter/a3/a3_test.h"

namespace qkcom {
namespace {

using testing::DoubleEq;

class Vg6422Family : public A3Test {
protected:
    static std::vector<double> Measured() {
        const Power_Data& m = Meter().MeasuredData;
        return {m.Ua, m.Ub, m.Uc, m.Ia, m.Ib, m.Ic, m.PhiA, m.PhiB, m.PhiC, m.AngUb, m.AngUc};
    }

    static auto Are(const std::vector<double>& values) { return testing::Pointwise(DoubleEq(), values); }

    // As Comm_VG6422_All hands them out: in hex, each followed by ",".
    static std::string Segments(std::initializer_list<sim::Bytes> frames) {
        std::string text;
        for (const sim::Bytes& frame : frames) {
            std::string hex = Spell(frame);
            std::erase(hex, ' ');
            text += hex + ',';
        }
        return text;
    }
};

TEST_F(Vg6422Family, Vg6422IsAskedForSixSegmentsAndItsVariantForEverything) {
    constexpr char kList[] =
        "220.1000,220.2000,220.3000,57.700,57.800,57.900,1.1000,0.0123,5.3000,"
        "-10.000,-299.500,129.750,307.1235,204.7500,906.0000,49.9800";
    Set_VG6422_Baud(19200);
    EXPECT_EQ(ListOf(StdMeter_Read, "VG6422", f0 + f1 + f2 + f3 + f5 + f6), kList);
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"F0", "F1", "F2", "F3", "F5", "F6"})));
    EXPECT_EQ(line.writes.back().settings.baud, 19200);

    EXPECT_EQ(ListOf(StdMeter_Read, "vg6422-n", everything), kList);
    EXPECT_THAT(line.TakeSent(), ElementsAre("A3 01 02 A0 A0"));

    // A further meter is asked as its own model says, whatever the main meter is.
    line.Script({f0 + f1 + f2 + f3 + f5 + f6});
    TextBuffer list{""};
    EXPECT_TRUE(StdMeter_Read_Independent(list, "VG6422", kMeterCom));
    EXPECT_EQ(list.Text(), kList);
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"F0", "F1", "F2", "F3", "F5", "F6"})));
}

TEST_F(Vg6422Family, Vg6422StoresEitherOrderOfSegmentsWithTheSetPointsVoltageAngles) {
    Output().OutputParams.AngUb = -120;
    Output().OutputParams.AngUc = 120;
    for (const sim::Bytes& reply : {f6 + f5, f5 + f6}) {
        Meter().MeasuredData = {};
        EXPECT_EQ(
            ListOf(StdMeter_Read_Real, "VG6422", reply),
            "220.1000,220.2000,220.3000,57.700,57.800,57.900,1.1000,0.0123,5.3000,-10.000,-299.500,129.750");
        EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"F6", "F5"})));
        EXPECT_THAT(Measured(), Are({220.1, 220.2, 220.3, 1.1, 0.012345, 5.3, 350, 60.5, 129.75, 240, 120}));
    }
}

TEST_F(Vg6422Family, Qk8672ListsInFrameOrderAndStoresItsSecondVoltages) {
    Set_VG6422_Baud(19200);
    EXPECT_EQ(
        ListOf(StdMeter_Read, "QK-8672", everything),
        "220.1000,220.2000,220.3000,1.100000,0.012345,5.300000,120.500,-119.750,-10.000,60.500,129.750,"
        "101.500,102.500,103.500,307.1235,-201.250,202.250,203.250,204.750,301.000,302.000,303.000,906.000,"
        "49.980,0.510,0.520,-0.530,0.054321");
    EXPECT_EQ(line.writes.back().settings.baud, 9600);

    EXPECT_NE(ListOf(StdMeter_Read_Real, "QK8672", everything), "");
    EXPECT_THAT(Measured(), Are({57.7, 57.8, 57.9, 1.1, 0.012345, 5.3, 350, 60.5, 129.75, 120.5, 240.25}));

    Output().OutputParams.WaveType = 4;
    Output().OutputParams.AngUb = -120;
    EXPECT_NE(ListOf(StdMeter_Read_Real, "QK8672", everything), "");
    EXPECT_EQ(Meter().MeasuredData.AngUb, 240);
}

TEST_F(Vg6422Family, Qk8672ListsInTheOrderOfAVx6422OnRequest) {
    ListOf(StdMeter_Read, "QK8672", everything);
    line.Script({everything});
    TextBuffer list{"VX6422"};
    EXPECT_TRUE(StdMeter_Read(list, "QK8672", kSourceCom));
    EXPECT_EQ(list.Text(),
              "220.1000,1.100000,220.2000,0.012345,220.3000,5.300000,0.054321,0,49.980,906.000,307.1235,"
              "204.750,0.510,0.520,-0.530,101.500,102.500,103.500,0,0,0,0");
}

TEST_F(Vg6422Family, SilenceAndATruncatedReplyAreTriedThreeTimesAndStoreNothing) {
    for (const char* model : {"VG6422", "QK8672"}) {
        EXPECT_EQ(ListOf(StdMeter_Read_Real, model, f6 + f5.substr(0, 20)), "");
        EXPECT_THAT(line.TakeSent(), SizeIs(3));
        EXPECT_NEAR(LastGap(), 2.3, 0.01);
        EXPECT_THAT(Measured(), Each(0));
    }
}

TEST_F(Vg6422Family, Vg6422CodesFollowWiringAndWave) {
    const struct {
        int wave, wiring;
        double volts, amperes;
        std::vector<std::string> bodies;
    } cases[] = {
        {0, 1, 30, 0.025, {"C027", "C0 01 0001", "C1 003000", "C2 000003"}},
        {0, 3, 240, 120, {"C027", "C0 04 0001", "C1 024000", "C2 012000"}},
        {1, 7, 240.01, 1.0004, {"C027", "C0 10 0001", "C1 048000", "C2 000100"}},
        {4, 4, 57.7, 5, {"C027", "C0 03 0001", "C1 006000", "C2 000500"}},
        {1, 9, 100, 20.001, {"C027", "C0 01 0001", "C1 012000", "C2 010000"}},
    };
    for (const auto& c : cases) {
        Output().OutputParams.WaveType = c.wave;
        EXPECT_TRUE(Set_Standard_Meter_Range(c.wiring, c.volts, c.amperes, "VG6422-N", kMeterCom));
        EXPECT_THAT(line.TakeSent(), ElementsAre(Sent(c.bodies)));
    }

    Output().OutputParams.WaveType = 0;
    Options().HmcFlag = true;
    SetMaxUI(500, 250, 100, 5);
    EXPECT_TRUE(Set_Standard_Meter_Range(2, 240, 100, "VG6422", kMeterCom));
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"C027", "C0 02 0001", "C1 012000", "C2 000500"})));
}

TEST_F(Vg6422Family, ACurrentWithoutACodeAndARefusedWriteAreFalse) {
    for (const double amperes : {-1.0, 10000.0, std::nan("")}) {
        EXPECT_FALSE(Set_Standard_Meter_Range(1, 220, amperes, "VG6422", kMeterCom));
    }
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    line.unplugged = true;
    EXPECT_FALSE(Set_Standard_Meter_Range(1, 220, 5, "QK8672", kMeterCom));
    EXPECT_EQ(Meter().StdMeterVoltCode, "None");
}

TEST_F(Vg6422Family, Qk8672SettingGoesOutTwiceWithItsChannelFrame) {
    EXPECT_TRUE(Set_Standard_Meter_Range(3, 220, 5, "QK8672", kMeterCom));
    const std::string reactive =
        Spell(Frames({"C027", "C0 05 0001", "C101 024000 024000 024000", "C201 000500 000500 000500"}) +
              Hex("A3010EA5010100000201000003010000AE"));
    EXPECT_THAT(line.TakeSent(), ElementsAre(reactive, reactive));
    EXPECT_NEAR(LastGap(), 0.5, 0.005);
    EXPECT_EQ(Meter().StdMeterWiringCode, "04");

    // 2 A and the room for a synthesised wave need the 5 A range.
    Output().OutputParams.WaveType = 4;
    EXPECT_TRUE(Set_Standard_Meter_Range(7, 57.7, 2, "QK8672H", kMeterCom));
    const std::string active = Spell(
        Frames({"C027", "C0 01 0001", "C101 006000 006000 006000", "C201 0005000000 0005000000 0005000000"}) +
        Hex("A3010EA5010000000200000003000000AB"));
    EXPECT_THAT(line.TakeSent(), ElementsAre(active, active));
}

TEST_F(Vg6422Family, Qk8672HGivesItsConstantByItsRanges) {
    EXPECT_FALSE(ReadStdConst_QK8672("QK8672"));
    GetStdConstByModel(220, 5, "QK8672,4");
    EXPECT_TRUE(ReadStdConst_QK8672("QK8672"));
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    GetStdConstByModel(220, 5, "QK8672H,4");
    line.Script({Frames({"E4 10 024000 005000"}), Frames({"E4 10 024000 0005000000 0000"})});
    EXPECT_TRUE(ReadStdConst_QK8672("QK8672"));
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"E401"}), Sent({"E401"})));
    EXPECT_DOUBLE_EQ(GetStdConst(), 180000000);

    line.Script({Frames({"E4 01 012000 0001000000 0000"}), Frames({"E4 01 000000 0001000000 0000"})});
    EXPECT_TRUE(ReadStdConst_QK8672("QK8672"));
    EXPECT_FALSE(ReadStdConst_QK8672("QK8672"));
    EXPECT_DOUBLE_EQ(GetStdConst(), 600000000);
}

// The meter answered the first call only after its wait. Its segments come 0.05 s into the next call, whose
// own follow 0.25 s behind them: they name other commands, and are passed over. Alone they are no answer.
TEST_F(Vg6422Family, SegmentsThatAnswerOtherCommandsArePassedOver) {
    TextBuffer reply;
    line.Script({""});
    EXPECT_FALSE(Comm_VG6422_All(reply, "F6,F5", 1, "VG6422", kMeterCom));
    line.reply_delay = 0.3;
    for (const sim::Bytes& own : {f1 + f0, sim::Bytes{}}) {
        line.Say(f6 + f5, 0.05);
        line.Script({own});
        EXPECT_EQ(Comm_VG6422_All(reply, "F1,F0", 1, "VG6422", kMeterCom), !own.empty());
        EXPECT_EQ(reply.Text(), own.empty() ? "RECV_BAD" : Segments({f1, f0}));
    }

    // The commands may come in small letters: the meter gets the same bytes, and names them alike.
    line.Script({f6 + f5});
    EXPECT_TRUE(Comm_VG6422_All(reply, "f6,f5", 1, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), Segments({f6, f5}));

    // The answer to everything is the seven measurements, whatever their order.
    line.Say(A3Frame(Hex("E4 03 024000 002500")), 0.05);
    line.Script({everything});
    EXPECT_TRUE(Comm_VG6422_All(reply, "A0", 1, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), Segments({f6, f1, f2, f3, f0, f4, f5}));
}

TEST_F(Vg6422Family, RawCommandsAreFramedAndTheirAnswersCounted) {
    TextBuffer reply;
    EXPECT_FALSE(Comm_VG6422_All(reply, "F6,XY", 0, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), TextBuffer::kUntouched);

    line.Script({Hex("00") + Frames({"F0 0104998000", "E401"}), everything, f6, ""});
    EXPECT_TRUE(Comm_VG6422_All(reply, "F0,,E401", 1, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), "A30107F001049980000E,A30103E401E5,");
    EXPECT_TRUE(Comm_VG6422_All(reply, "A0", 1, "VG6422", kMeterCom));
    EXPECT_FALSE(Comm_VG6422_All(reply, "F6,F5", 1, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), "RECV_BAD");
    EXPECT_TRUE(Comm_VG6422_All(reply, "01,,,,,,,,,10,11", 0, "VG6422", kMeterCom));
    EXPECT_EQ(reply.Text(), "SENDED");
    EXPECT_THAT(line.TakeSent(),
                ElementsAre(Sent({"F0", "E401"}), Sent({"A0"}), Sent({"F6", "F5"}), Sent({"01", "10"})));

    EXPECT_EQ(StrToFloat_VG6422("0202200000"), 220);
    for (const char* text : {"02022000X0", "020-200000", "020 200000"}) {
        EXPECT_EQ(StrToFloat_VG6422(text), 0) << text;
    }
}

}  // namespace
}  // namespace qkcom
