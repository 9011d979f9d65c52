// The read exports and the dispatch behind them, on a bench with a source and a QN meter.
#include "stdmeter/reading.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "stdmeter/meter_state.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using sim::QnMeter;
using testing::StartsWith;

constexpr sim::Quantities kLoad{50, {220, 221, 222}, {5, 4, 0.5}, {0, 60, 270}, 119, 241};
constexpr char kList[] =
    "220.0000,221.0000,222.0000,5.000000,4.000000,0.500000,0.00,60.00,270.00,1100.0000,442.0000,0.0000,"
    "0.0000,765.5660,-111.0000,1100.0000,884.0000,111.0000,1542.0000,654.5660,2095.0000,50.0000,"
    "1.000,0.500,0.000,0.736,119.0000,122.0000";
constexpr char kSinglePhaseList[] = "220.0000,5.00000,0.00,1100.0000,0.0000,1100.0000,50.0000";

class Reading : public BenchTest {
protected:
    using Export = qk_bool(char**, const char*, uint8_t);

    Reading() { source.set_point = kLoad; }

    // The text handed back, behind "false:" when the call failed.
    static std::string Call(Export* read, const char* model, int port = kSourceCom, const char* tag = "") {
        TextBuffer data{tag};
        const bool ok = read(data, model, static_cast<uint8_t>(port));
        return (ok ? "" : "false:") + data.Text();
    }
    static std::string Read(const char* model, const char* tag = "") {
        return Call(StdMeter_Read, model, kSourceCom, tag);
    }

    sim::Line& line = Com(kSourceCom);
    sim::Line& own_line = Com(kMeterCom);
    sim::Source& source = line.Add<sim::Source>();
};

TEST_F(Reading, AMeterOnTheSourcesLineIsReadOnceTheSourceIsKnown) {
    line.Add<QnMeter>(source);
    EXPECT_EQ(Read("qk8622"), kList);
    EXPECT_THAT(line.TakeSent(), ElementsAre("F9 F9 F9 F9 F9 B1 03 00 00 00 01 9E 3A", Spell("DT0\r")));
    EXPECT_EQ(Meter().StdMeterModel, "QN8626C-77");  // not the 200 A model that an unknown source would get
    EXPECT_EQ(Meter().MeasuredData.Ua, 0);

    EXPECT_EQ(Read("qk8622"), kList);
    EXPECT_THAT(line.TakeSentText(), ElementsAre("DT0\r"));
}

TEST_F(Reading, AMeterOnItsOwnPortStaysThere) {
    own_line.Add<QnMeter>(source);
    EXPECT_EQ(Read("QK8622,4"), kList);
    EXPECT_EQ(Read("QK8622"), kList);
    EXPECT_THAT(own_line.TakeSentText(), ElementsAre("DT0\r", "DT0\r"));
}

TEST_F(Reading, TheTagsAskForTheRawReply) {
    line.Add<QnMeter>(source);
    // An unknown name does not make the library ask the source, and until then it knows no tags.
    EXPECT_EQ(Read("QJ6427", "MeterData"), kList);

    const std::string raw = Read("QK8622", "MeterData");
    EXPECT_THAT(raw, StartsWith("SA0030220000B0030221000"));
    EXPECT_THAT(raw, SizeIs(316));
    EXPECT_EQ(Meter().MeasuredData.Ub, 0);

    EXPECT_EQ(Read("QK8622", "MeterData4W"), raw);
    EXPECT_EQ(Meter().MeasuredData.Ub, 221);
    EXPECT_EQ(Read("QK8622", "VX6422"), kList);
}

TEST_F(Reading, TheSourcesGenerationDecidesWhatIsReadAndHow) {
    line.Add<QnMeter>(source, QnMeter::Kind::SinglePhase);
    source.Set(0x3A, Hex("5B68 1111 2222 0001 86A1 3333 4444 5555 6666 1771"));
    SourceLink().SourceIdentified = true;  // as the port-name exports leave an older source
    for (Export* read : {StdMeter_Read, StdMeter_Read_Real}) {
        SourceLink().SourceProtocolVersion = 1;
        EXPECT_EQ(Call(read, "QK8422"), "234.0000,10.0001,60.01");
        SourceLink().SourceProtocolVersion = 2;
        EXPECT_EQ(Call(read, "QK8422H"), kSinglePhaseList);  // never in the format of the "H" models
        SourceLink().SourceProtocolVersion = 7;
        Meter().LastStdMeterData.clear();
        EXPECT_EQ(Call(read, "QK8422"), kSinglePhaseList);
    }
}

TEST_F(Reading, APanelMeterImpliesGenerationSix) {
    Read("YT194U");
    EXPECT_EQ(SourceLink().SourceProtocolVersion, 6);
    SourceLink().SourceProtocolVersion = 5;
    Read("YT194U");
    EXPECT_EQ(SourceLink().SourceProtocolVersion, 5);
    Call(StdMeter_Read_Real, "YT194U");
    EXPECT_EQ(SourceLink().SourceProtocolVersion, 6);
}

TEST_F(Reading, ASilentMeterGivesTheLastGoodListExceptToTheRealRead) {
    EXPECT_EQ(Read("QK8622", "anything"), "");
    line.Add<QnMeter>(source);
    EXPECT_EQ(Read("QK8622"), kList);

    line.TakeSent();
    line.drop_requests = 6;
    EXPECT_NEAR(Duration([] { EXPECT_EQ(Read("QK8622"), kList); }), 3 * 3.0 + 2 * 0.5, 0.02);
    EXPECT_THAT(line.TakeSentText(), ElementsAre("DT0\r", "DT0\r", "DT0\r"));
    EXPECT_EQ(Call(StdMeter_Read_Real, "QK8622", kSourceCom, "anything"), "false:");
}

TEST_F(Reading, NoMeterIsNotAskedInEitherEncodingOfItsName) {
    own_line.Add<QnMeter>(source);
    for (const char* none : {"", "[无]", "[\xCE\xDE]"}) {
        EXPECT_EQ(Read(none), "");
        EXPECT_EQ(Meter().StdMeterModel, "");
        EXPECT_EQ(Call(StdMeter_Read_Independent, none, kMeterCom), "");
    }
    EXPECT_THAT(line.TakeSent(), IsEmpty());
    EXPECT_THAT(own_line.TakeSent(), IsEmpty());
}

TEST_F(Reading, AGarbledReplyChangesNeitherTheListNorTheRecord) {
    line.Add<QnMeter>(source);
    const std::string good = Read("QK8622", "MeterData");
    EXPECT_EQ(Call(StdMeter_Read_Real, "QK8622"), kList);

    std::string bad_angle = good;
    bad_angle.replace(1, 11, "A0030999000");
    bad_angle[246] = '?';
    for (const std::string& reply : {bad_angle, bad_angle.substr(0, 100) + ';'}) {
        line.Script(std::vector<sim::Bytes>(3 + 3, reply));  // each read tries three times
        EXPECT_EQ(Read("QK8622"), kList);
        EXPECT_EQ(Call(StdMeter_Read_Real, "QK8622"), "false:");
        EXPECT_EQ(Meter().MeasuredData.Ua, 220);
    }
}

// That such a list is handed out but not kept is shown with a meter that sends one (VdMeter).
TEST_F(Reading, AListWithAGapIsNeverFallenBackOn) {
    Meter().LastStdMeterData = "1,,,,,,,,2";
    EXPECT_EQ(Read(""), "RECV_BAD");
}

TEST_F(Reading, NothingIsReadWithoutAPortOrFromTheSourcesOwnMeter) {
    for (Export* read :
         {StdMeter_Read, StdMeter_Read_Real, StdMeter_Read_Direct, StdMeter_Read_Independent}) {
        EXPECT_EQ(Call(read, "QK8622", kMissingCom, "tag"), "false:tag");
    }
    EXPECT_EQ(Read("QKSOURCE1.0", "tag"), "false:tag");
    EXPECT_EQ(Call(StdMeter_Read_Real, "QKSOURCE1.0"), "false:");
    EXPECT_EQ(line.times_opened, 0);
}

TEST_F(Reading, TheDirectReadNeedsNoSource) {
    own_line.Add<QnMeter>(source);
    EXPECT_EQ(Call(StdMeter_Read_Direct, "QK8622", kMeterCom), kList);
    EXPECT_EQ(SourceLink().SourceProtocolVersion, 5);
    own_line.drop_requests = 3;
    EXPECT_EQ(Call(StdMeter_Read_Direct, "QK8622", kMeterCom), kList);
    EXPECT_THAT(own_line.TakeSentText(), Each("DT0\r"));
}

TEST_F(Reading, AnIndependentMeterHasOneTryAndALastListOfItsOwn) {
    line.Add<QnMeter>(source);
    own_line.Add<QnMeter>(source, QnMeter::Kind::SinglePhase);
    Read("QK8622");
    EXPECT_EQ(Call(StdMeter_Read_Independent, "qk8422", kMeterCom), kSinglePhaseList);
    own_line.drop_requests = 1;
    EXPECT_EQ(Call(StdMeter_Read_Independent, "qk8422", kMeterCom), kSinglePhaseList);
    EXPECT_THAT(own_line.TakeSent(), SizeIs(2));
    EXPECT_EQ(Meter().StdMeterModel, "QN8626C-77");
    EXPECT_EQ(Meter().LastStdMeterData, kList);
}

TEST_F(Reading, ReadVoltCurGivesTheFirstTwoValues) {
    line.Add<QnMeter>(source);
    double first = -1, second = -1;
    EXPECT_TRUE(ReadVoltCur(&first, &second, "QK8622", kSourceCom));
    EXPECT_THAT((std::array{first, second}), ElementsAre(220, 221));
    EXPECT_EQ(SourceLink().SourceProtocolVersion, 6);

    own_line.Add<QnMeter>(source, QnMeter::Kind::SinglePhase);
    EXPECT_TRUE(ReadVoltCur(&first, &second, "QK8422", kMeterCom));
    EXPECT_THAT((std::array{first, second}), ElementsAre(220, 5));
    EXPECT_FALSE(ReadVoltCur(&first, &second, "QK8422", kMissingCom));
}

TEST_F(Reading, TransformerRatiosScaleTheRecordOfAGoodReadOnly) {
    line.Add<QnMeter>(source);
    HostOptions& options = Options();
    options.HmcUNum = 100;
    options.HmcUDen = 2;
    options.HmcINum = 30;
    options.HmcIDen = 3;
    options.HmcIPhaseB = 2;
    options.HmcIPhaseC = 5;
    EXPECT_EQ(Call(StdMeter_Read_Real, "QK8622"), kList);
    line.drop_requests = 3;
    Call(StdMeter_Read_Real, "QK8622");

    EXPECT_EQ(Meter().MeasuredData.Uc, 11100);
    EXPECT_THAT((std::array{GetMeasuredPhaseCurrent(1), GetMeasuredPhaseCurrent(2),
                            GetMeasuredPhaseCurrent(3), GetMeasuredPhaseCurrent(4)}),
                ElementsAre(50, 20, 1, 0));
}

TEST_F(Reading, ClosingThePortsDuringAReadEndsIt) {
    EnterEncryptMode(0, kSourceCom);
    Post(1, Dll_Port_Close);
    EXPECT_EQ(Call(StdMeter_Read_Real, "QK8622"), "false:");
}

TEST_F(Reading, OnlySomeModelsGetTheChannelCommand) {
    own_line.Add<QnMeter>(source);
    EXPECT_TRUE(Set_StdMeter_Channel("", 1, 2, 3, 40, kMeterCom));
    EXPECT_TRUE(Set_StdMeter_Channel("QN8626C-77", 1, 2, 3, 4, kMeterCom));
    own_line.drop_requests = 1;
    EXPECT_FALSE(Set_StdMeter_Channel("QK8623", 0, 0, 1, 1, kMeterCom));
    own_line.corrupt_replies = 1;
    EXPECT_FALSE(Set_StdMeter_Channel("QK8622", 0, 0, 1, 1, kMeterCom)) << "a spoilt acknowledgement is none";
    EXPECT_THAT(own_line.TakeSentText(), ElementsAre("MC12340\r", "MC0011\r", "MC0011\r"));
}

TEST_F(Reading, PhaseVoltagesFromLineVoltages) {
    std::array<double, 3> u{};
    EXPECT_TRUE(GetPhaseVolt(380, 100, 0, &u[0], &u[1], &u[2]));
    EXPECT_THAT(u, ElementsAre(DoubleNear(219.3931, 1e-4), DoubleNear(57.7350, 1e-4), 0));
}

}  // namespace
}  // namespace qkcom
