// Harmonic contents and harmonic powers.
#include "stdmeter/families/a3/harmonics.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "tests/sim/instruments/qk8622b.h"
#include "tests/stdmeter/a3/a3_test.h"

namespace qkcom {
namespace {

// Reads harmonic contents and powers from a simulated meter and checks both the text returned and
// the requests sent. A scripted reply stands in for the meter's own answer where a test needs
// exact or damaged bytes; otherwise the meter answers from the values set on it. Lost replies lead
// to at most three tries.
class HarmonicReads : public A3Test {
protected:
    bool Content(const char* u_orders, const char* i_orders) {
        return ReadHarmData(text, currents, u_orders, i_orders, "QK8622B", kMeterCom);
    }

    sim::Qk8622b& meter = line.Add<sim::Qk8622b>(source);
    TextBuffer text;
    TextBuffer currents;
};

TEST_F(HarmonicReads, ContentOfPhaseA) {
    // The empty reply is a silence, so the request for the currents goes out twice. Angles and
    // contents are hundredths: 0BB8 is 30.00 degrees, and 8C9F is 359.99.
    line.Script({Frames({"CC 00 03 0BB8 03E8 00 05 00FA 0064"}), "", Frames({"CC 01 FF 8C9F 0001"})});
    EXPECT_TRUE(Content("3, 5", "255"));
    EXPECT_EQ(text.Text(), "Ua:time=3,angle=30.00,percent=10.00;Ua:time=5,angle=2.50,percent=1.00;");
    EXPECT_EQ(currents.Text(), "Ia:time=255,angle=359.99,percent=0.01;");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"CC 00 02 03 05 03 00"}), Sent({"CC 00 00 03 01 FF"}),
                                             Sent({"CC 00 00 03 01 FF"})));
}

TEST_F(HarmonicReads, ContentOfAllPhasesAsksOnlyForAListWithOrders) {
    SourceLink().HarmABC = true;
    meter.u_harmonics[1][3] = {45, 7.5};
    EXPECT_TRUE(Content("3", ""));
    EXPECT_EQ(text.Text(),
              "Ua:time=3,angle=0.00,percent=0.00;Ub:time=3,angle=45.00,percent=7.50;Uc:time=3,angle=0.00,"
              "percent=0.00;");
    EXPECT_EQ(currents.Text(), "");
    // One request covers channels 0 to 5, each with a count and its orders. The currents have a
    // count of 0 because their list is empty.
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"CD 00 01 03 01 01 03 02 01 03 03 00 04 00 05 00"})));

    meter.i_harmonics[2][7] = {1, 2};
    // The result repeats channel, order, angle and content in hex: 1 degree and 2 percent on phase
    // C give 0064 and 00C8. Order 9 of the third list appears in neither request nor result.
    EXPECT_EQ(ReadHarmContentCE_QK8622B(MainMeterHandle(), true, {{}, {7}, {9}}),
              "010700000000"
              "030700000000"
              "0507006400C8");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"CE 00 00 01 00 02 00 03 01 07 04 01 07 05 01 07"})));
}

TEST_F(HarmonicReads, AListThatWasAskedForMustBeAnswered) {
    // An order must be a whole number that fits into one byte, signed or unsigned. One bad list
    // stops the call before anything is sent, even if the other list is good.
    for (const char* orders : {"3,x", "3.5", "256", "-129"}) {
        EXPECT_FALSE(Content("3", orders)) << orders;
        EXPECT_EQ(text.Text() + currents.Text(), "");
    }
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    // With no voltage orders asked for, three lost requests do not fail the call. The same loss
    // fails it below, where the voltages were wanted. Order -3 travels as FD.
    line.drop_requests = 3;
    EXPECT_TRUE(Content("", "-3"));
    EXPECT_EQ(line.TakeSent().back(), Sent({"CC 00 00 03 01 FD"}));
    line.drop_requests = 3;
    EXPECT_FALSE(Content("3", "3"));
    EXPECT_EQ(text.Text() + currents.Text(), "");
}

TEST_F(HarmonicReads, PowersComeInTheOrderAskedAndSkipWhatIsDamaged) {
    // Powers are decimal digits with two places, so 012340 is 123.40. Order 1A and the value
    // 9E0300 are not decimal, and the second segment has a stray byte at its end; orders 5 and 7
    // therefore read 0.00. The damage does not cause a second request.
    line.Script({Frames({"F808 03 012340 1A 000100", "F808 05 000100 00", "F808 21 000005 07 9E0300"})});
    EXPECT_TRUE(ReadHarmPower(text, "21,3,5,7,3,100", "QK8622B", 2, kMeterCom));
    EXPECT_EQ(text.Text(), "0.05,123.40,0.00,0.00,123.40,0.00,");
    EXPECT_THAT(line.TakeSent(), ElementsAre("A3 01 03 F8 08 00"));

    // Phases run from 1 to 3.
    EXPECT_FALSE(ReadHarmPower(text, "3", "QK8622B", 4, kMeterCom));
    EXPECT_FALSE(ReadHarmPower(text, "three", "QK8622B", 1, kMeterCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());
    line.truncate_replies = 3;
    EXPECT_FALSE(ReadHarmPower(text, "3", "QK8622B", 1, kMeterCom));
    EXPECT_EQ(text.Text(), "");
}

// Phase A's powers come late, into the wait for phase B's, which follow 0.25 s behind them. Each segment
// names its phase: phase A's are passed over, and alone they leave each try without an answer.
TEST_F(HarmonicReads, PowersOfAnotherPhaseArePassedOver) {
    meter.harmonic_watts = {{{{3, 123.40}}, {{3, 55.50}}, {}}};
    const sim::Bytes phase_a = meter.Answer(Frames({"F807"}));
    line.reply_delay = 0.3;
    line.Say(phase_a, 0.05);
    EXPECT_TRUE(ReadHarmPower(text, "3", "QK8622B", 2, kMeterCom));
    EXPECT_EQ(text.Text(), "55.50,");
    EXPECT_THAT(line.TakeSent(), SizeIs(1));

    line.Say(phase_a, 0.05);
    line.drop_requests = 3;
    EXPECT_FALSE(ReadHarmPower(text, "3", "QK8622B", 2, kMeterCom));
    EXPECT_THAT(line.TakeSent(), SizeIs(3));
}

TEST_F(HarmonicReads, TheSumLeavesOutTheFundamental) {
    meter.harmonic_watts = {{{{1, 1100}, {2, 10}}, {{50, 0.25}}, {{1, 1100}, {99, 7}}}};
    EXPECT_TRUE(ReadAllHarmPower(text, "QK8622B", kMeterCom));
    // 10 + 0.25 + 7; the 1100 at order 1 of phases A and C is left out.
    EXPECT_EQ(text.Text(), "17.25");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Sent({"F807"}), Sent({"F808"}), Sent({"F809"})));

    line.drop_replies = 3;
    EXPECT_FALSE(ReadAllHarmPower(text, "QK8622B", kMeterCom));
    EXPECT_EQ(text.Text(), "");
    // Phase A stays unanswered after three tries, so the other phases are not asked.
    EXPECT_THAT(line.TakeSent(), ElementsAreArray(std::vector(3, Sent({"F807"}))));
}

}  // namespace
}  // namespace qkcom
