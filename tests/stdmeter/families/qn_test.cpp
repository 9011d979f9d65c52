// The QN meters: the layouts of their replies, and the commands of a range change.
#include "stdmeter/families/qn.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

using sim::QnMeter;

// Field k holds 100 + k.
std::string Numbered(int fields, std::string_view head = "X0010", std::string_view tail = "U1I4M0;") {
    std::string reply = "S";
    for (int k = 0; k < fields; ++k) reply += Cat(head, "00", 100 + k, '0');
    // Each field is a head of five characters, two zeros, three digits and a zero, eleven in all,
    // which WithField relies on.
    reply[1] = 'A';
    return Cat(reply, tail);
}

// The text must be eleven characters long too, or all later fields shift.
std::string WithField(std::string reply, int field, std::string_view text) {
    return reply.replace(1 + 11 * field, 11, text);
}

// Most tests script the replies one by one, so the number and order of the scripted replies must
// match the requests, retries included. Others put a simulated QnMeter on the source, which
// answers from the set point and notes the settings it gets.
class Qn : public FamilyTest {
protected:
    // The command that sets the range for a current.
    std::string CurrentCommand(const char* model, double amperes) {
        EXPECT_TRUE(SetRange(model, 1, 220, amperes));
        // The current command is the last of a range change, after wiring and voltage; Trim takes
        // off the carriage return.
        return std::string{Trim(line.TakeSentText().back())};
    }

    void AcknowledgeAll() {
        // The answer is built from the first two letters, so "UB1" gets "UBACK;". No range is
        // kept, which suits tests that look only at the commands sent.
        line.AnswerWith([](const sim::Bytes& command) { return command.substr(0, 2) + "ACK;"; });
    }
};

TEST_F(Qn, ThreePhaseList) {
    const std::string head =
        "100.0000,101.0000,102.0000,0.103000,104.000000,105.000000,122.00,123.00,124.00,-106000.0000,107."
        "0000,"
        "108.0000,110.0000,111.0000,112.0000,114.0000,115.0000,116.0000,109.0000,113.0000,117.0000,125.0000,"
        "118.000,";
    // The digit after the letter changes the unit: field 3, a current, becomes 0.103, and field 6,
    // a power, 106000. The next digit is the sign, so field 6 is negative.
    const std::string reply = WithField(WithField(Numbered(28), 3, "D1010001030"), 6, "G1110001060");
    // The two stray bytes before the "S" must not spoil the first reply.
    line.Script({Hex("00 7F") + reply, WithField(reply, 19, "T----------")});
    EXPECT_EQ(List("QK8622"), head + "119.000,120.000,121.000,126.0000,127.0000");
    // Without current the meter shows no power factor: its place stays, and stays empty.
    EXPECT_EQ(List("QK8622"), head + ",120.000,121.000,126.0000,127.0000");
}

TEST_F(Qn, AReplyThatTheLineSpoiltIsAFailedRead) {
    const std::string whole = Numbered(28);
    const std::string spoilt[] = {
        Numbered(28, "X0010", "U1I4Mp;"),       // a code of the tail
        WithField(whole, 1, "X00100p1010"),     // a digit of a voltage
        WithField(whole, 19, "X00100p1190"),    // a digit of a power factor
        Numbered(27, "X0010", "U1I4M0X0010;"),  // a field short
    };
    for (const std::string& reply : spoilt) {
        // Nine copies cover three reads of three tries each; one spoilt reply fewer would let a
        // try end in silence instead.
        line.Script(std::vector<sim::Bytes>(3 + 3 + 3, reply));
        ExpectFailedRead("QK8622");
        EXPECT_EQ(FreshList("QK8622"), "false") << reply;
        EXPECT_THAT(line.TakeSent(), SizeIs(9)) << "each read tries three times";
    }

    line.Add<QnMeter>(source);
    source.set_point = {50, {57.7, 57.8, 57.9}, {1, 1, 1}};
    // One spoilt reply costs one try and the second brings the list; three spoilt replies use up
    // the read.
    line.corrupt_replies = 1;
    EXPECT_THAT(FreshList("QK8622"), testing::StartsWith("57.7000,57.8000,57.9000,"));
    line.corrupt_replies = 3;
    EXPECT_EQ(FreshList("QK8622"), "false");
    line.truncate_replies = 3;
    EXPECT_EQ(FreshList("QK8622"), "false");
}

// A power factor that the meter cannot show has no decimal places; its flags may still be digits. Such a
// reading is whole, and so is one whose fields that no list or record uses hold something else.
TEST_F(Qn, AReadingWithoutPowerFactorsIsStillAReading) {
    std::string three_phase = Numbered(28);
    // Fields 18 to 21 are the power factors, listed as four empty places between 125.0000 and
    // 126.0000.
    for (int field = 18; field <= 21; ++field) three_phase = WithField(three_phase, field, "T00--------");
    std::string single_phase = WithField(Numbered(12, "X0000", "U1I6M0;"), 9, "T00--------");
    // The single-phase list is made of fields 0, 3, 10, 6, 8, 7 and 11, so blanks in these four do
    // no harm.
    for (const int field : {1, 2, 4, 5}) single_phase = WithField(single_phase, field, "X         0");
    // "ERR;" answers the TRAN that follows the second three-phase reading; after it the meter is
    // not asked for TRAN again.
    line.Script({three_phase, three_phase, "ERR;", single_phase, single_phase});
    EXPECT_THAT(List("QK8622"), HasSubstr(",125.0000,,,,,126.0000,127.0000"));
    EXPECT_EQ(FreshList("QK8622").substr(0, 25), "100.0000,101.0000,102.000");
    EXPECT_EQ(List("QK8422"), "0.1000,0.10300,0.11,0.1060,0.1080,0.1070,0.1110");
    EXPECT_EQ(FreshList("QK8422"), "0.1000,0.10300,0.11,0.1060,0.1080,0.1070,0.1110");
}

TEST_F(Qn, TheLibrarysRecordGetsTheTotalsAndTheAnglesOfTran) {
    // The head "X0110" carries the minus digit, so fields 9 and 10 of the TRAN reply are -109 and
    // -110, which fold to 251 and 250. The empty reply costs TRAN one try.
    line.Script({Numbered(28), "", Numbered(11, "X0110", ";"), Numbered(28)});
    EXPECT_EQ(Measured("QK8622"), "U 100 101 102 I 103 104 105 Phi 122 123 124 Ang 251 250");
    const Power_Data& record = Meter().MeasuredData;
    EXPECT_THAT((std::array{record.PSum, record.QSum, record.SSum}), ElementsAre(109, 113, 117));
    // This model is not asked for TRAN. Its angles come from the reading: field 26 is the first,
    // 126, and fields 26 and 27 add up to the second, 126 + 127 = 253.
    EXPECT_EQ(MeasuredForCaller("QN8626C-77"), "U 100 101 102 I 103 104 105 Phi 122 123 124 Ang 126 253");
    EXPECT_THAT(line.TakeSentText(), ElementsAre("DT0\r", "TRAN\r", "TRAN\r", "DT0\r"));
}

TEST_F(Qn, AMeterThatLacksTranIsAskedOnce) {
    line.Add<QnMeter>(source).knows_tran = false;
    source.set_point = {50, {57.7, 57.8, 57.9}, {0.0123456, 1, 100}, {-60, 0, 360}, 240, 120};
    Measured("QK8622");
    // The angles now come from the reading itself, and the phases -60 and 360 are folded to 300
    // and 0.
    EXPECT_EQ(Measured("QK8622"), "U 57.7 57.8 57.9 I 0.0123456 1 100 Phi 300 0 0 Ang 240 120");
    EXPECT_THAT(line.TakeSentText(), ElementsAre("DT0\r", "TRAN\r", "DT0\r"));
}

// A reading that came late lands in the wait for TRAN, 0.05 s before TRAN's own answer. It answers another
// command and is passed over; alone it leaves TRAN's tries unanswered. Only an answer to TRAN, here one
// character short, tells that the meter lacks it.
TEST_F(Qn, OnlyAnAnswerToTranTellsThatTheMeterLacksIt) {
    QnMeter& meter = line.Add<QnMeter>(source);
    // The reading is taken from the simulated meter directly, so nothing of it appears among the
    // sent commands.
    const sim::Bytes reading = meter.Answer("DT0\r");
    line.reply_delay = 0.3;
    line.Say(reading, 0.35);
    Measured("QK8622");
    line.Script({reading, "", "", ""});
    line.Say(reading, 0.35);
    Measured("QK8622");
    // The TRAN sent by this third read proves that neither the late reading nor the silence was
    // taken as a refusal.
    Measured("QK8622");
    EXPECT_THAT(line.TakeSentText(),
                ElementsAre("DT0\r", "TRAN\r", "DT0\r", "TRAN\r", "TRAN\r", "TRAN\r", "DT0\r", "TRAN\r"));

    sim::Bytes short_angles = meter.Answer("TRAN\r");
    // With one character gone it is still an answer to TRAN, but not a usable one, so support is
    // switched off.
    short_angles.erase(5, 1);
    line.Script({reading, short_angles});
    Measured("QK8622");
    EXPECT_FALSE(Config().QK8622ReadUacSupport);
}

TEST_F(Qn, BehindTransformersAnglesAndCurrentsChangePlaces) {
    // The unit digit that made field 6 a power of 106000 elsewhere makes it 0.106 here, because
    // behind transformers the field is read as a current. Fields 3 to 5 then hold the phases.
    const std::string reply = WithField(Numbered(28), 6, "G1010001060");
    const std::string phases = "U 100 101 102 I 0.106 107 108 Phi 103 104 105";
    line.Script({reply, "ERR;", reply, reply, reply});
    Options().HmcCT1 = 10;
    EXPECT_EQ(Measured("QK8622"), phases + " Ang 126 253");
    // At such a distance the record gives 121 and 103 in place of the meter's 126 and 253.
    set_point.AngUc = 103;  // 150 degrees from what the meter says
    EXPECT_EQ(Measured("QK8622"), phases + " Ang 121 103");
    set_point.AngUc = 240;
    EXPECT_EQ(MeasuredForCaller("QN8626C-77"), phases + " Ang 121 240");
    // With this flag set the currents are read from fields 3 to 5 again.
    Output().HmcCT1Pass = true;
    EXPECT_THAT(Measured("QK8622"), HasSubstr("I 103 104 105"));
}

TEST_F(Qn, SinglePhaseListsAndRecords) {
    // The "n" in field 10 is a minus: the list shows -60.00, the record 300.
    const std::string amperes = WithField(Numbered(12, "X0000", "U1I6M0;"), 10, "Kn000600000");
    // I7 in the tail instead of I6 makes the same digits milliamperes: 0.103 becomes 0.000103.
    const std::string milliamperes = Numbered(12, "X0000", "U1I7M0;");
    const std::string h_model = WithField(Numbered(12), 3, "D1010001030");
    line.Script({amperes, amperes, milliamperes, milliamperes, h_model, h_model});
    EXPECT_EQ(List("QK8422"), "0.1000,0.10300,-60.00,0.1060,0.1080,0.1070,0.1110");
    EXPECT_EQ(Measured("VPL477-27"), "U 0.1 0 0 I 0.103 0 0 Phi 300 0 0 Ang 0 0");
    EXPECT_THAT(List("QK8422"), HasSubstr(",0.00010,"));
    EXPECT_THAT(Measured("QK8422"), HasSubstr("I 0.000103 "));
    EXPECT_EQ(List("QK8422H"), "100.0000,0.1030,110.00,106.0000,107.0000,108.0000,111.0000");
    EXPECT_EQ(Measured("QK8422H"), "U 100 0 0 I 0.103 0 0 Phi 110 0 0 Ang 0 0");

    // A reply of a single field is no reading, however well it is formed.
    line.Script({"SA0002200000;", "SA0002200000;"});
    ExpectFailedRead("QK8422");
}

TEST_F(Qn, AnIndependentSinglePhaseMeterIsListedByItsOwnSpelling) {
    const auto independent = [](const char* model) {
        TextBuffer text{""};
        EXPECT_TRUE(StdMeter_Read_Independent(text, model, kSourceCom));
        return text.Text();
    };
    const std::string h_model = WithField(Numbered(12), 3, "D1010001030");
    // Each group of three empty replies uses up the tries of a main read, so the independent read
    // that follows gets the fourth reply. The main model is the other kind each time, to show that
    // its layout is not borrowed.
    line.Script(
        {"", "", "", h_model, "", "", "", Numbered(12, "X0000", "U1I6M0;")});  // the main meter is silent
    List("QK8622");
    EXPECT_EQ(independent("qk-8422h"), "100.0000,0.1030,110.00,106.0000,107.0000,108.0000,111.0000");
    List("QK8422H");
    EXPECT_THAT(independent("QK8422"), testing::StartsWith("0.1000,0.10300,"));

    // Its reply is judged by its own spelling too: a plain meter writes a minus as an "n" among the digits,
    // which an "H" model would not.
    line.Script({WithField(Numbered(12, "X0000", "U1I6M0;"), 7, "X000000n500")});
    EXPECT_THAT(independent("QK8422"), testing::EndsWith(",-0.0500,0.1110"));
}

TEST_F(Qn, TheLowCurrentModeIsTakenOutOfCurrentsAndPowers) {
    Set_ReviseMode(2);
    // The small current puts the mode into effect. Currents and powers come out ten times smaller,
    // 103 as 10.3 and 106 as 10.6, while voltages and phases stay as they are.
    GetStdConstByModel(220, 0.01, "QK8622");
    line.Script({Numbered(28)});
    EXPECT_THAT(
        List("QK8622"),
        testing::StartsWith(
            "100.0000,101.0000,102.0000,10.300000,10.400000,10.500000,122.00,123.00,124.00,10.6000,"));
}

TEST_F(Qn, ARangeChangeIsThreeAcknowledgedCommands) {
    const QnMeter& meter = line.Add<QnMeter>(source);
    EXPECT_TRUE(SetRange("QK8622", 1, 60, 5));
    // Values just above 60 V and 5 A need the next larger ranges, whose codes are lower: UB2 and
    // IB03 instead of UB3 and IB04.
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(SetRange("QK8622", 2, 60.01, 5.0001)); }),
                0.1 + 0.02 + 0.1 + 0.05 + 0.5 + 0.5, 0.015);
    EXPECT_EQ(Meter().StdMeterWiringCode, "3");  // three-wire waits until the output is corrected
    // The meter was set to MS0 for the change; the noted code "3" is sent only now, as MS3.
    EXPECT_TRUE(RestoreQnWiring(SourceHandle(), "3"));
    // A current of 0 gets code 00 here, the largest range, not the smallest.
    EXPECT_TRUE(SetRange("QK8622", 6, 241, 0));
    EXPECT_TRUE(SetRange("QK8622A", 9, 57.7, 0.025));
    EXPECT_THAT(meter.settings, ElementsAre("MS0", "UB3", "IB04", "MS0", "UB2", "IB03", "MS3", "MS1", "UB0",
                                            "IB00", "MSA", "IB0B"));
}

TEST_F(Qn, AStepThatIsNotAcknowledgedFailsAndTheOtherStepsStillRun) {
    StartLog();
    // Three refusals use up the tries of the wiring, the voltage is taken at once, and the last
    // current reply ends in a colon instead of a semicolon, so it is no acknowledgement.
    line.Script({"NO;", "NO;", "NO;", "UBACK;", "", "", "IBACK:"});
    EXPECT_FALSE(SetRange("QK8622", 1, 220, 5));
    EXPECT_THAT(TakeLog(), Contains("set8626=phase set failed;current set failed;"));
    EXPECT_EQ(Meter().StdMeterVoltCode, "1");
    EXPECT_EQ(Meter().StdMeterCurrCode, "None");

    // Here the wiring takes three replies, the voltage three silences, and the current is
    // acknowledged at the first try. The noted code is "05", although the command for 5 A is IB04.
    line.Script({"NO;", "NO;", "", "", "", "", "IBACK;"});
    EXPECT_FALSE(SetRange("QK8622", 1, 220, 5));
    EXPECT_THAT(TakeLog(), Contains("set8626=phase set failed;voltage set failed;"));
    EXPECT_EQ(Meter().StdMeterCurrCode, "05");
}

// The acknowledgement of a voltage range that came late names its setting, and is no answer to "MS".
TEST_F(Qn, ALateAcknowledgementOfAnotherSettingIsPassedOver) {
    const QnMeter& meter = line.Add<QnMeter>(source);
    line.reply_delay = 0.3;
    line.Say("UBACK;", 0.05);
    EXPECT_TRUE(SetRange("QK8622", 1, 220, 5));
    EXPECT_THAT(meter.settings, ElementsAre("MS0", "UB1", "IB04"));
}

TEST_F(Qn, EachCurrentGetsTheSmallestRangeThatCarriesIt) {
    const struct {
        const char* model;
        double bench_amperes;
        std::vector<double> ranges;  // from the one before the largest downwards
    } meters[] = {
        {"QK8622H", 120, {50, 25, 10, 5, 2.5, 1, 0.5, 0.25, 0.1, 0.05, 0.025, 0.013}},
        {"QK8422H", 200, {100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.025}},
        {"QN8626C-77-472A", 120, {50, 20, 12, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02}},
    };
    AcknowledgeAll();
    for (const auto& meter : meters) {
        // The largest current of the bench takes part in the choice of the range table, so it is
        // set before any range is asked for.
        SourceLink().SourceIMax = meter.bench_amperes;
        int code = 1;
        for (const double range : meter.ranges) {
            // Each limit is tried from both sides. For the first one of the QK8622H, 50.0001 A
            // needs the largest range, IB00, and exactly 50 A still fits IB01.
            EXPECT_EQ(CurrentCommand(meter.model, range + 0.0001), "IB" + HexByte(code - 1)) << meter.model;
            EXPECT_EQ(CurrentCommand(meter.model, range), "IB" + HexByte(code++)) << meter.model;
        }
    }
}

TEST_F(Qn, TheExceptionsAmongTheCurrentRanges) {
    // Each row gives model, bench current, current and command. On a 12 A bench a current of 0
    // gets IB04 instead of IB00, and the last model sends "IB" without a code.
    const std::tuple<const char*, double, double, const char*> cases[] = {
        {"QK8622", 120, 0.001, "IB0B"}, {"QK8622", 200, 0.001, "IB0B"}, {"QN8626C-77-722A", 120, 1.5, "IB05"},
        {"QK8622H", 200, 15, "IB02"},   {"QK8622", 200, 15, "IB03"},    {"QK8622", 12, 0, "IB04"},
        {"QK8622", 12, 5.1, "IB03"},    {"QK8424C-77", 120, 5, "IB"}};
    AcknowledgeAll();
    for (const auto& [model, bench_amperes, amperes, command] : cases) {
        SourceLink().SourceIMax = bench_amperes;
        EXPECT_EQ(CurrentCommand(model, amperes), command) << model << ' ' << amperes;
    }

    // In this mode even a tiny current stays two codes above the smallest range of the first row.
    Set_ReviseMode(2);
    EXPECT_EQ(CurrentCommand("QK8622", 0.0001), "IB09");
    EXPECT_EQ(CurrentCommand("QN8626C-77-722A", 0.0001), "IB0A");

    Options().HmcFlag = true;
    Options().MaxU2 = 100;
    Options().MaxI2 = 5;
    // The set values are far beyond the meter; the commands fit the secondary limits of 100 V and
    // 5 A instead.
    SetRange("QK8622", 1, 10000, 600);
    EXPECT_THAT(line.TakeSentText(), ElementsAre("MS0\r", "UB2\r", "IB04\r"));
}

TEST_F(Qn, WiringCodes) {
    const auto codes = [](std::string_view model) {
        std::string text;
        // Each wiring adds one character, so the position in the text tells the wiring: the "3" in
        // third place is wiring 2, and the last character is wiring 100.
        for (const int wiring : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}) {
            text += QN8626_WiringCode(wiring, model);
        }
        return text;
    };
    EXPECT_EQ(codes("QN8626C-77_K7"), "003251419A01");
    EXPECT_EQ(codes("QN8424C-77"), "000000010031");
    // A model of neither kind has no wiring codes at all.
    EXPECT_EQ(codes("QJ6427"), "");
    // The mode changes only a few codes: wirings 8 and 9 go from 9 and A to 7 and 8, and wiring 10
    // of the single-phase meter from 3 to 2.
    SetSPowerCalcMode(1);
    EXPECT_EQ(codes("VPL677-27"), "003251417801");
    EXPECT_EQ(codes("VPL477-27"), "000000010021");
}

// The tests of the output rely on this watch.
TEST_F(Qn, TheSimulatedMeterNotesAnOverloadBetweenItsOwnRequests) {
    const QnMeter& meter = line.Add<QnMeter>(source);
    source.set_point.i[2] = 5;
    // Exactly 5 A in the 5 A range is no overload yet.
    SetRange("QK8622", 1, 220, 5);
    EXPECT_THAT(meter.overloads, IsEmpty());
    source.set_point.i[2] = 10;
    // The current was doubled without a new range. The call gives the simulation an occasion to
    // notice this although the meter gets no request of its own.
    Set_HMC_CT1(0, kSourceCom);
    EXPECT_THAT(meter.overloads, ElementsAre(HasSubstr("10 A in the 5 A range")));
}

}  // namespace
}  // namespace qkcom
