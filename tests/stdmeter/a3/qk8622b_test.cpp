// The QK8622B: readings, ranges, text commands and settings.
#include "tests/sim/instruments/qk8622b.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/output_state.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_setting.h"
#include "tests/stdmeter/a3/a3_test.h"

namespace qkcom {
namespace {

// Checks the readings, ranges, text commands and settings exchanged with a simulated meter, byte
// for byte and with the pauses between repeats. Replies come either from a script, which allows
// silence and damage, or from the simulated meter itself. TakeSent and TakeSentText empty what
// they return, so each expectation covers the calls since the one before. Binary settings are sent
// twice without waiting for an answer, while readings and text commands are repeated only when no
// usable reply arrives.
constexpr char kActivePulses[] = "A5 01000000 02000000 03000000";
constexpr char kReactivePulses[] = "A5 01010000 02010000 03010000";

class Qk8622b : public A3Test {
protected:
    // Makes the meter on this line the main one before setting its ranges, because the setter
    // works through that handle. The values are three voltages and then three currents, one for
    // each phase.
    bool SetPerPhase(int wiring) {
        EXPECT_TRUE(InitMultiStdMeter("QK8622B", 0, kMeterCom));
        Meter().StdMeterModel = "QK8622B";
        return SetStdMeterRangePerPhase(MainMeterHandle(), wiring, {57.7, 120, 240, 0.005, 1, 50, 0, 0});
    }

    const std::string per_phase_frames =
        Sent({"C027", "C0 01 0001", "C101 006000 012000 024000", "CB01 000010 001000 050000", kActivePulses});
};

TEST_F(Qk8622b, ListsInTheStandardOrder) {
    // The phase angles are differences between current and voltage angles, brought into 0 to 360:
    // 181 - 120.5 = 60.5 for B, and 10 - 240.25 + 360 = 129.75 for C.
    EXPECT_EQ(ListOf(StdMeter_Read, "qk8627m", everything),
              "220.1000,220.2000,220.3000,1.100000,0.012345,5.300000,350.000,60.500,129.750,"
              "101.5000,102.5000,103.5000,-201.2500,202.2500,203.2500,301.0000,302.0000,303.0000,"
              "307.1235,204.7500,906.0000,49.9800,0.5100,0.5200,-0.5300,0.0543,120.500,240.250");
    EXPECT_THAT(line.TakeSent(), ElementsAre("A3 01 02 A0 A0"));

    // After these two calls currents and powers are listed at a tenth, 1.1 A as 0.110000 and 101.5
    // W as 10.1500, while voltages and angles stay as measured.
    Set_ReviseMode(2);
    GetStdConstByModel(220, 0.01, "QK8622B,4");
    EXPECT_THAT(ListOf(StdMeter_Read, "QK8622B", everything),
                HasSubstr("220.3000,0.110000,0.001235,0.530000,350.000,60.500,129.750,10.1500,"));
}

TEST_F(Qk8622b, AStoredReadingHasNoFrequencyAndNoPowerFactors) {
    // Frequency and the four power factors keep their places as empty fields, so the fields after
    // them do not shift.
    EXPECT_THAT(ListOf(StdMeter_Read_Real, "QK8622B", everything),
                testing::EndsWith(",303.0000,307.1235,204.7500,906.0000,,,,,,120.500,240.250"));
    const Power_Data& m = Meter().MeasuredData;
    EXPECT_THAT((std::array{m.Ua, m.Uc, m.Ia, m.Ic, m.PhiA, m.PhiB, m.PhiC, m.AngUb, m.AngUc, m.PSum, m.QSum,
                            m.SSum}),
                testing::Pointwise(testing::DoubleEq(), {57.7, 57.9, 1.1, 5.3, 350.0, 60.5, 129.75, 120.5,
                                                         240.25, 307.1235, 204.75, 906.0}));
}

TEST_F(Qk8622b, AnUnreadableOrTruncatedReplyStoresNothing) {
    // The last value ends in 00FF, which is not decimal. That one field voids the whole reading,
    // although the other segments are good.
    const sim::Bytes unreadable = Frames({"F3 11 0203010000 12 0203020000 13 0203030000 14 02090600FF"});
    EXPECT_EQ(ListOf(StdMeter_Read_Real, "QK8622B", f6 + f1 + f2 + unreadable + f0 + f4 + f5), "");
    // A complete reply that cannot be read is not asked for again. The one cut to 150 bytes below
    // is, up to three requests 2.1 s apart.
    EXPECT_THAT(line.TakeSent(), SizeIs(1));
    EXPECT_EQ(ListOf(StdMeter_Read_Real, "QK8622B", everything.substr(0, 150)), "");
    EXPECT_THAT(line.TakeSent(), SizeIs(3));
    EXPECT_NEAR(LastGap(), 2.1, 0.01);
    EXPECT_EQ(Meter().MeasuredData.Ua, 0);
}

TEST_F(Qk8622b, MeasuresTheSourceOnItsLine) {
    Com(kSourceCom).Add<sim::Qk8622b>(source);
    // 220 V and 5 A at 60 degrees give 550 W, and 1100 sin 60 = 952.6279 for the first reactive
    // power. Phase C at 300 degrees has the same active power.
    source.set_point = {50, {220, 220, 220}, {5, 5, 5}, {60, 60, 300}, 120, 240};
    TextBuffer list{""};
    EXPECT_TRUE(StdMeter_Read(list, "QK8622B", kSourceCom));
    EXPECT_THAT(list.Text(),
                testing::StartsWith("220.0000,220.0000,220.0000,5.000000,5.000000,5.000000,"
                                    "60.000,60.000,300.000,550.0000,550.0000,550.0000,952.6279,"));
}

TEST_F(Qk8622b, RangeFramesGoOutTwice) {
    // The bench's greatest current selects the table of current ranges. For 0.015 A the 200 A
    // bench takes 0.020 and the 120 A bench 0.025, since a range must not lie below the current
    // asked for.
    const struct {
        double bench;
        int wave, wiring;
        double amperes;
        std::vector<std::string> bodies;
    } cases[] = {
        {200,
         0,
         3,
         0.015,
         {"C027", "C0 05 0001", "C101 024000 024000 024000", "CB01 000020 000020 000020", kReactivePulses}},
        {120,
         0,
         2,
         0.015,
         {"C027", "C0 02 0001", "C101 024000 024000 024000", "CB01 000025 000025 000025", kActivePulses}},
        {150,
         4,
         7,
         70,
         {"C027", "C0 06 0001", "C101 024000 024000 024000", "CB01 200000 200000 200000", kReactivePulses}},
        {120,
         9,
         8,
         60,
         {"C0 01 0001", "C101 024000 024000 024000", "CB01 100000 100000 100000", kActivePulses}},
        {130, 0, 6, 0, {"C027", "C0 07 0001", "C101 024000 024000 024000", kReactivePulses}},
    };
    for (const auto& c : cases) {
        SourceLink().SourceIMax = c.bench;
        Output().OutputParams.WaveType = c.wave;
        EXPECT_TRUE(Set_Standard_Meter_Range(c.wiring, 220, c.amperes, "QK8622B", kMeterCom));
        EXPECT_THAT(line.TakeSent(), ElementsAre(Sent(c.bodies), Sent(c.bodies)));
        EXPECT_NEAR(LastGap(), 0.3, 0.005);
    }
}

TEST_F(Qk8622b, ABenchWithoutACurrentTableGetsNoFrames) {
    SourceLink().SourceIMax = 130;
    EXPECT_FALSE(Set_Standard_Meter_Range(1, 220, 5, "QK8622B", kMeterCom));
    // The check comes before any sending, so the meter is not left with half of its ranges set.
    EXPECT_FALSE(SetPerPhase(1));
    EXPECT_THAT(line.TakeSent(), IsEmpty());
}

TEST_F(Qk8622b, PerPhaseRangesGoAsFramesUnlessConfiguredAsText) {
    const sim::Qk8622b& meter = line.Add<sim::Qk8622b>(source);
    EXPECT_TRUE(SetPerPhase(1));
    EXPECT_THAT(line.TakeSent(), ElementsAre(per_phase_frames, per_phase_frames));
    // Read back from the simulated meter, which shows that it understood the frames as ranges in
    // amperes.
    EXPECT_THAT(meter.ranges.i, ElementsAre(0.01, 1, 50));

    Configure("System", "SetMode8622b", "1");
    EXPECT_TRUE(SetPerPhase(9));
    EXPECT_THAT(line.TakeSentText(),
                ElementsAre(A3Frame("SET:APP=0,2,3;STALL=1,57.7,120,240,1,0.005,1,50;"
                                    "PULSEOUT=0,2,0,0,0;PULSEOUT=1,2,0,0,0;PULSEOUT=2,2,0,0,0;")));
    // The wiring decides the two numbers after "APP=0"; wirings 4 and 100 share a pair.
    for (const auto& [wiring, mode] :
         {std::pair{0, "1,1"}, {2, "2,1"}, {4, "1,2"}, {6, "2,2"}, {10, "1,3"}, {100, "1,2"}}) {
        EXPECT_TRUE(SetPerPhase(wiring));
        EXPECT_THAT(line.TakeSentText(), ElementsAre(HasSubstr(Cat("SET:APP=0,", mode, ';'))));
    }
}

TEST_F(Qk8622b, AMeterThatRefusesPartOfTheTextGetsFramesFromThenOn) {
    Configure("System", "SetMode8622b", "1");
    // A plain refusal fails the call and changes nothing for the next one. An answer that accepts
    // one part and refuses another makes the same call go on with frames, and later calls send no
    // text at all.
    line.Script({A3Frame("SET:FALSE;"), A3Frame("SET:OK;FALSE;")});
    EXPECT_FALSE(SetPerPhase(1));
    EXPECT_THAT(line.TakeSent(), SizeIs(1));
    EXPECT_TRUE(SetPerPhase(1));
    EXPECT_THAT(line.TakeSent(), ElementsAre(testing::_, per_phase_frames, per_phase_frames));
    EXPECT_TRUE(SetPerPhase(1));
    EXPECT_THAT(line.TakeSent(), ElementsAre(per_phase_frames, per_phase_frames));
}

TEST_F(Qk8622b, TextCommandsAreRepeatedOnlyAfterSilence) {
    // Silence first, then an acknowledgement: the command is repeated after 1.5 s.
    line.Script({"", A3Frame("SET:OK;")});
    EXPECT_TRUE(SetStdMeterChannel("QK8622B", 1, -2, 3, 4, 500, kMeterCom));
    EXPECT_THAT(line.TakeSentText(), ElementsAre(A3Frame("SET:PULSEOUT=1,-2,3,4,500;"), testing::_));
    EXPECT_NEAR(LastGap(), 1.5, 0.01);

    // An empty, refusing or cut answer still counts as an answer, so the command fails after a
    // single request.
    for (const sim::Bytes& answer : {A3Frame("SET:"), A3Frame("SET:ERR;"), A3Frame("SET:OK;").substr(0, 2)}) {
        line.Script({answer});
        EXPECT_FALSE(SetSubHarmonicWaveType("QK8622B", 2, kMeterCom));
        EXPECT_THAT(line.TakeSentText(), ElementsAre(A3Frame("SET:SUBHAR=2;")));
    }
    // Without any answer there are three tries. The lower-case model name is refused before
    // anything is sent, unlike in ReadStdMeterConstant, which accepts one.
    EXPECT_FALSE(SetSubHarmonicWaveType("QK8622B", 2, kMeterCom));
    EXPECT_THAT(line.TakeSent(), SizeIs(3));
    EXPECT_FALSE(SetSubHarmonicWaveType("qk8622b", 2, kMeterCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());
}

TEST_F(Qk8622b, OnlyAUsableConstantIsTakenOver) {
    sim::Qk8622b& meter = line.Add<sim::Qk8622b>(source);
    meter.constants = "1000000,20000000";
    EXPECT_FALSE(ReadStdMeterConstant("QK8672", kMeterCom));
    EXPECT_TRUE(ReadStdMeterConstant("qk-8427m", kMeterCom));
    EXPECT_THAT(line.TakeSentText(), ElementsAre(A3Frame("READ:CONSTANT=?;")));
    // Zero, a negative number, one too large for a double and one that is no number at all. None
    // of them may replace the constants read before, which the last two expectations check.
    for (const char* unusable : {"0,5", "-3,5", "1e999,5", "x,5"}) {
        meter.constants = unusable;
        EXPECT_FALSE(ReadStdMeterConstant("QK8622B", kMeterCom)) << unusable;
    }
    EXPECT_EQ(GetStdConst(), 1000000);
    EXPECT_EQ(GetStdHarmConst(), 20000000);
}

TEST_F(Qk8622b, BinarySettingsGoOutTwice) {
    const auto expect_twice = [&](const std::string& body, double gap) {
        EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({body}), Sent({body})));
        EXPECT_NEAR(LastGap(), gap, 0.005);
    };
    // The first three values pair with the last three: 1 with 4, 2 with 5, and -128 with 255, sent
    // as 80 and FF. A value may be signed or unsigned as long as it fits into one byte, so 256 and
    // -129 are refused below.
    EXPECT_TRUE(set_8622B_OutputHighChl(1, 2, -128, 4, 5, 255, kMeterCom));
    expect_twice("A5 01 01 04 00 02 02 05 00 03 80 FF 00", 0.02);
    // The mode fills the upper four bits and the lower four are ones: 12 gives CF, and -2 gives
    // EF. Hence the range from -8 to 15, with -9 and 16 refused below.
    EXPECT_TRUE(SetQpowerMeasureMode(12, "qk8622m", kMeterCom));
    expect_twice("C0 29 CF", 0.2);
    EXPECT_TRUE(SetQpowerMeasureMode(-2, "QK8622B", kMeterCom));
    expect_twice("C0 29 EF", 0.2);
    EXPECT_TRUE(SetHarmonicWaveEnergyType("QK8627B", -1, 200, kMeterCom));
    expect_twice("C0 31 FF C8", 0.1);

    EXPECT_FALSE(set_8622B_OutputHighChl(0, 0, 0, 0, 0, 256, kMeterCom));
    EXPECT_FALSE(set_8622B_OutputHighChl(-129, 0, 0, 0, 0, 0, kMeterCom));
    EXPECT_FALSE(SetQpowerMeasureMode(-9, "QK8622B", kMeterCom));
    EXPECT_FALSE(SetQpowerMeasureMode(16, "QK8622B", kMeterCom));
    EXPECT_FALSE(SetQpowerMeasureMode(1, "QK8622", kMeterCom));
    EXPECT_FALSE(SetHarmonicWaveEnergyType("QK8622B", 256, 0, kMeterCom));
    EXPECT_FALSE(SetHarmonicWaveEnergyType("QK8672", 1, 1, kMeterCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());
}

TEST_F(Qk8622b, EnergyIsStartedAndReadButNotStopped) {
    EXPECT_TRUE(StdMeter_Energy_Start("QK8622B", kMeterCom));
    EXPECT_FALSE(StdMeter_Energy_stop("QK8622B", kMeterCom));
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"C023"}), Sent({"C900"})));

    TextBuffer energy;
    // An unsuitable model leaves the caller's buffer as it was, whereas a read that gets no answer
    // empties it, as the last read below shows.
    EXPECT_FALSE(StdMeter_Energy_Read(energy, "QK8672", 0, kMeterCom));
    EXPECT_EQ(energy.Text(), TextBuffer::kUntouched);
    const sim::Bytes count = A3Measurement(0xFA, {1.5, 0.025, -3, 400});
    // Two replies for three reads. The third read stays unanswered and is not repeated, so three
    // requests go out in all.
    line.Script({count, count});
    EXPECT_TRUE(StdMeter_Energy_Read(energy, "QK8622B", 0, kMeterCom));
    EXPECT_EQ(energy.Text(), "1.5000,0.0250,-3.0000,400.0000");
    // An empty model name is accepted, and with 2 as the third argument only the first of the four
    // values is returned.
    EXPECT_TRUE(StdMeter_Energy_Read(energy, "", 2, kMeterCom));
    EXPECT_EQ(energy.Text(), "1.5000");
    EXPECT_FALSE(StdMeter_Energy_Read(energy, "QK8622B", 0, kMeterCom));
    EXPECT_EQ(energy.Text(), "");
    EXPECT_THAT(line.TakeSent(), ElementsAreArray(std::vector(3, Sent({"FA00"}))));
}

TEST_F(Qk8622b, ItsPredecessorCountsEnergyByTextCommand) {
    // The refusal makes the start command go out a second time, and the acknowledgement then ends
    // it. QK8422 is turned away without a request, and the unanswered stop is tried three times.
    line.Script({"NSERR;", "NSACK;"});
    EXPECT_TRUE(StdMeter_Energy_Start("QK8622", kMeterCom));
    EXPECT_FALSE(StdMeter_Energy_Start("QK8422", kMeterCom));
    EXPECT_FALSE(StdMeter_Energy_stop("QN8626C-77", kMeterCom));
    EXPECT_THAT(line.TakeSentText(), ElementsAre("NS0\r", "NS0\r", "NS1\r", "NS1\r", "NS1\r"));

    // An answer other than the acknowledgement, or one that the line damaged, is no success either.
    line.Script({"NSERR;", "NSAC", "NSACL;"});
    EXPECT_FALSE(StdMeter_Energy_Start("QK8622", kMeterCom));
    EXPECT_THAT(line.TakeSentText(), ElementsAre("NS0\r", "NS0\r", "NS0\r"));
}

}  // namespace
}  // namespace qkcom
