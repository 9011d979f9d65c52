// Error tests, constant tests and pulse counting.
#include <cmath>

#include "foundation/serial/wait.h"
#include "tests/sim/instruments/error_units.h"
#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

// Checks the calls that start and read error tests, constant tests and pulse counts, first against
// canned replies and then against simulated error units. The ErrorTest cases compare exact frames,
// so they pin down how constants and pulse numbers become digits and how reply digits become
// results. The SimulatedUnits cases start a test and read it back, so both directions must agree.
// The standard meter's constant, the error factor and the error format are set by calls of their
// own and change what later calls send or return.
class ErrorTest : public BusTest {};

TEST_F(ErrorTest, StartsCarryTheirCountsAndChannels) {
    // The standard constant is 10000 here, so ten pulses of a 1200 meter last 10000 / 1200 * 10 =
    // 83.3 standard pulses: "0010", then 83 in nine digits. The harmonic starts send a hundred
    // times as much, 8333. A correction is a sign digit and three digits of hundredths: 0.257
    // becomes 0026 and -9.99 becomes 1999. Channels follow with the low one first, as in "12"; a
    // low channel of 10 ends the frame in a single ':', the character ten after '0'.
    Check({
        {CALL(Error_Start(1, 1200, 10, kBusCom)),
         {"FE FE FE FE FE 01 42 13 02 30 30 31 30 30 30 30 30 30 30 30 38 33 7E 17"}},
        {CALL(Error_Start_IntPulse(2, 8000, 2, kBusCom)), {Frame(0x43, 0x02, "0002000000002")}},
        {CALL(Error_StartL(256, 20000, 7, kBusCom)), {Frame(0x41, 0x02, "0007000000004")}},
        {CALL(Harm_Error_Start(3, 1200, 10, kBusCom)), {Frame(0x44, 0x02, "0010000008333")}},
        {CALL(Error_Start_Cust(4, 12345, -5, kBusCom)), {Frame(0x45, 0x02, "12345-000000005")}},
        {CALL(Error_Start_Correct(1, 1200, 0.257, 10, kBusCom)), {Frame(0x42, 0x02, "00100000000830026")}},
        {CALL(Error_Start_Correct(1, 1200, -9.99, 10, kBusCom)), {Frame(0x42, 0x02, "00100000000831999")}},
        {CALL(Error_Start2020(4, 2, 1, 1200, 10, kBusCom)), {Frame(0x45, 0x02, "001000000008312")}},
        {CALL(Error_Start2020(4, 3, 10, 1200, 10, kBusCom)), {Frame(0x45, 0x02, "0010000000083:")}},
        {CALL(Harm_Error_Start2020(4, 2, 1, 1200, 10, kBusCom)), {Frame(0x45, 0x02, "001000000833312")}},
        {CALL(Error_Start2020_Cust(4, 2, 1, 7, 90, kBusCom)), {Frame(0x45, 0x02, "000700000009012")}},
        {CALL(ConstTest_Start(1, 400, kBusCom)), {Frame(0x42, 0x15, "000000000025")}},
        {CALL(ConstTest_Start2020(2, 3, 1, 400, kBusCom)), {Frame(0x43, 0x15, "00000000002513")}},
        {CALL(Count_Start(1, kBusCom)), {Frame(0x42, 0x15, "000000001000")}},
        {CALL(Count_Start2020(2, 3, 1, kBusCom)), {Frame(0x43, 0x15, "00000000100013")}},
    });
}

TEST_F(ErrorTest, WhatCannotBeSentRightIsNotSent) {
    // The limit is the value, not the width: INT32_MAX still goes out, with both numbers wider
    // than their fields. 1 << 30 pulses at constant 5000 need 2^31 standard pulses, one too many,
    // and 3000 harmonic pulses at constant 1 need 3e9. A correction of 9.995 would round to 10.00,
    // which three digits cannot hold.
    Check({
        Refused(CALL(Error_Start(1, 0, 10, kBusCom))),
        Refused(CALL(Error_Start(0, INFINITY, 10, kBusCom))),
        {CALL(Error_StartL(1, 10000, INT32_MAX, kBusCom)), {Frame(0x42, 0x02, "21474836472147483647")}},
        Refused(CALL(Error_StartL(1, 5000, 1 << 30, kBusCom))),
        Refused(CALL(Harm_Error_Start(1, 1, 3000, kBusCom))),
        Refused(CALL(ConstTest_Start(0, 1e-6, kBusCom))),
        Refused(CALL(Error_Start_Correct(1, 1200, 9.995, 10, kBusCom))),
        Refused(CALL(Error_Start_Correct(1, 1200, -12.5, 10, kBusCom))),
        Refused(CALL(Error_Start_Correct(1, 1200, NAN, 10, kBusCom))),
        Refused(CALL(Error_Start(0, 1200, 10, kMissingCom))),
        Refused(CALL(Error_Read(out.text, 1, kMissingCom))),
        Refused(CALL(Error_Read(nullptr, 1, kBusCom))),
        Refused(CALL(Count_Read(&out.number, 1, kMissingCom))),
    });
}

TEST_F(ErrorTest, AnExactHalfOfAStandardPulseGoesToTheEvenCount) {
    // 200000 / 80000 is exactly 2.5. Three pulses make 7.5 and go up to 8, while one pulse and the
    // constant test have 2.5 and go down to 2.
    SetStdConst(200000);
    Check({
        {CALL(Error_Start(1, 80000, 3, kBusCom)), {Frame(0x42, 0x02, "0003000000008")}},
        {CALL(Error_Start(1, 80000, 1, kBusCom)), {Frame(0x42, 0x02, "0001000000002")}},
        {CALL(ConstTest_Start(1, 80000, kBusCom)), {Frame(0x42, 0x15, "000000000002")}},
    });
}

TEST_F(ErrorTest, TransformerRatiosScaleErrorTestsOnly) {
    SetStdConst(1e6);
    // The ratios 100 and 500 divide the count by 50000: 1e6 * 10 / 1 is 1e7, which leaves 200. The
    // constant test stays at 1e6 / 4 = 250000.
    Set_HMC_2011(true, 1, 1, 1, 1, 1, 100, 500);
    Check({
        {CALL(Error_Start(1, 1, 10, kBusCom)), {Frame(0x42, 0x02, "0010000000200")}},
        {CALL(ConstTest_Start(1, 4, kBusCom)), {Frame(0x42, 0x15, "000000250000")}},
    });
}

TEST_F(ErrorTest, ThreeWaysToStartAll) {
    const std::string start = Frame(0xFF, 0x02, "0010000000083");
    // For Error_Start, position 0 sends the broadcast twice and 190 sends it once; Error_StartL
    // sends it once for 0. Count_Start first addresses unit 0x41 by itself and then all units.
    Check({
        {CALL(Error_Start(0, 1200, 10, kBusCom)), Twice(start)},
        {CALL(Error_Start(190, 1200, 10, kBusCom)), {start}},
        {CALL(Error_StartL(0, 1200, 10, kBusCom)), {start}},
        {CALL(Count_Start(0, kBusCom)),
         {Frame(0x41, 0x15, "000000001000"), Frame(0xFF, 0x15, "000000001000")}},
    });
    EXPECT_THAT(Pauses([] { Error_Start(0, 1200, 10, kBusCom); }), ElementsAre(100, 100));
    EXPECT_THAT(Pauses([] { Error_StartL(0, 1200, 10, kBusCom); }), ElementsAre(0));
    // The first pause holds the reply of 0x41 and 10 ms more; the broadcast after it waits for
    // nothing.
    EXPECT_THAT(Pauses([] { Count_Start(0, kBusCom); }), ElementsAre(1 + 10, 0));

    // The silence of 0x41 does not fail a start of all positions. A line that cannot be written to
    // does.
    bus.absent = {0x41};
    EXPECT_TRUE(ConstTest_Start(0, 400, kBusCom));
    line.unplugged = true;
    EXPECT_FALSE(Error_Start(0, 1200, 10, kBusCom));
}

TEST_F(ErrorTest, BadRepliesCostOneOfThreeTries) {
    const std::string start = Frame(0x42, 0x02, "0010000000083");
    // Error_Start is content with any intact reply, so a refusal ends it after one try with
    // success. Count_Start wants an acknowledgement and spends all three tries on refusals.
    Check({
        {CALL(Error_Start(1, 1200, 10, kBusCom)), Thrice(start), kSilence, kNoOutput, false},
        {CALL(Error_Start(1, 1200, 10, kBusCom)), {start}, sim::kNak},
        {CALL(Count_Start(1, kBusCom)), Thrice(Frame(0x42, 0x15, "000000001000")), sim::kNak, kNoOutput,
         false},
    });
    // Three of the five bad replies use up the first call. The second call meets the other two and
    // succeeds on its third try.
    line.corrupt_replies = 5;
    Check({
        {CALL(Error_Start(1, 1200, 10, kBusCom)), Thrice(start), sim::kAck, kNoOutput, false},
        {CALL(Error_Start(1, 1200, 10, kBusCom)), Thrice(start)},
    });
}

TEST_F(ErrorTest, ErrorsAreReadInBothFormats) {
    const std::string thousandths = Frame(0x42, 0x03);
    const std::string decimal = Frame(0x42, 0x58);
    set_error_factor(0.05);
    // The first character is the number of the error, the rest its value. In frame 03 the digits
    // are thousandths: " 00123" is 0.123, and the factor 0.05 is added to give 0.173. In frame 58
    // they hold a decimal point and the result has four places, so 1.23456 + 0.05 becomes 1.2846.
    // The read of position 0 returns -0.150 without the addition. Text that fits neither form is
    // handed over from its third character, with a failure.
    Check({
        {CALL(Error_Read(out.text, 1, kBusCom)), {"FE FE FE FE FE 01 42 06 03 03 17"}, "1 00123", "1,0.173"},
        {CALL(Error_Read2020_1(out.text, 0, kBusCom)), {Frame(0x41, 0x03)}, "2-00150", "2,-0.150"},
        {CALL(Error_Read2020(out.text, 1, kBusCom)), {decimal}, "3 -0.01230", "3,0.0377"},
        {CALL(Error_Read2025(out.text, 1, 2, kBusCom)), {Frame(0x42, 0x58, "2")}, "4  1.23456", "4,1.2846"},
        {CALL(Error_Read(out.text, 1, kBusCom)), {thousandths}, "1 1.5  ", "1.5", false},
        {CALL(Error_Read(out.text, 1, kBusCom)), Thrice(thousandths), kSilence, "", false},
    });
    // From here on Error_Read itself asks with 58 and expects a decimal point, so the same call
    // now returns four places.
    Set_ErrFmt(1);
    Check({{CALL(Error_Read(out.text, 1, kBusCom)), {decimal}, "1000.10000", "1,0.1500"}});
}

TEST_F(ErrorTest, CountsBecomeEnergies) {
    const std::string read = Frame(0x42, 0x18);
    const std::string common = Frame(0x41, 0x18);
    // Six characters of meter pulses, padded with spaces, then ten digits of standard pulses: 10
    // and 2000.
    const sim::Bytes counts = "    100000002000";
    const auto energies = [](Outputs& out, double meter_const, uint8_t position) {
        return ConstPulse_Read(&out.real, &out.real2, meter_const, position, kBusCom);
    };
    // This call counts the first pulse as well: 11 / 1000 is 0.011, and the standard energy grows
    // in step, 0.2 * 11 / 10 = 0.22.
    const auto with_first = [](Outputs& out, double meter_const, uint8_t position) {
        return ConstPulse_Read_withFirstPulse(&out.real, &out.real2, meter_const, position, kBusCom);
    };
    // Energy is pulses divided by the constant: 10 / 1000 and 2000 / 10000. Position 0 yields only
    // the standard energy, so neither its meter digits nor a constant of 0 matter there. With no
    // meter pulses the scaling by 11 / 10 has nothing to divide by, and 0.2 stays as it is. A
    // failed read may already have written the first value, so callers must look at the result.
    // Standard pulses can exceed 32 bits, as 9876543210 does. Half-readable digits such as
    // "0012x4" count as 0, not 12.
    Check({
        {CALL(energies(out, 1000, 1)), {read}, counts, "0.01|0.2"},
        {CALL(energies(out, 0, 0)), {common}, "------0000002000", "0|0.2"},
        {CALL(energies(out, 0, 1)), {read}, counts, kNoOutput, false},
        {CALL(energies(out, 1000, 1)), {read}, "000010----------", "0.01", false},
        {CALL(with_first(out, 1000, 1)), {read}, counts, "0.011|0.22"},
        {CALL(with_first(out, 1000, 1)), {read}, "0000000000002000", "0|0.2"},
        {CALL(with_first(out, 1000, 0)), {common}, counts, "0|0.2"},
        {CALL(with_first(out, 1000, 0)), {common}, "000010----------", "0", false},
        {CALL(with_first(out, 1000, 1)), {read}, "000010----------", kNoOutput, false},
        {CALL(STD_Pulse_Read(&out.real, 1, kBusCom)), {read}, "0000109876543210", "9876543210"},
        {CALL(STD_Pulse_Read(&out.real, 1, kBusCom)), {read}, "000010----------", kNoOutput, false},
        {CALL(Count_Read(&out.number, 1, kBusCom)), {read}, counts, "10"},
        {CALL(Count_Read(&out.number, 1, kBusCom)), {read}, "abcdef0000002000", "0", false},
        {CALL(Count_Read(&out.number, 1, kBusCom)), {read}, "0012x40000002000", "0", false},
        {CALL(Count_Read(&out.number, 1, kBusCom)), Thrice(read), kSilence, "0", false},
    });
}

// Position 190 is the broadcast address, at which no unit can answer.
// Position 190 is the broadcast address: its frame goes out once, and no unit may answer it.
TEST_F(ErrorTest, NoReadOfAllPositionsPassesForAReading) {
    // 0x41 + 190 is 0xFF. The bytes are written out in full, so this test does not lean on the
    // Frame helper.
    const std::string counts = "FE FE FE FE FE 01 FF 06 18 18 17";
    // A read sent to all fails after a single frame instead of three. The outputs then hold what a
    // failed read leaves: 0 for a count, -1 for a trip state, empty text for an error.
    Check({
        {CALL(Count_Read(&out.number, 190, kBusCom)), {counts}, kSilence, "0", false},
        {CALL(Error_Read(out.text, 190, kBusCom)), {"FE FE FE FE FE 01 FF 06 03 03 17"}, kSilence, "", false},
        {CALL(ConstPulse_Read(&out.real, &out.real2, 1000, 190, kBusCom)),
         {counts},
         kSilence,
         kNoOutput,
         false},
        {CALL(Clock_Error_Read(out.text, 1, 1, 190, kBusCom)),
         {"FE FE FE FE FE 01 FF 06 28 28 17"},
         kSilence,
         "",
         false},
        {CALL(Trip_Read(&out.number, 190, kBusCom)),
         {"FE FE FE FE FE 01 FF 06 3E 3E 17"},
         kSilence,
         "-1",
         false},
    });
}

TEST_F(ErrorTest, LogLines) {
    StartLog(2);
    Outputs out;
    Error_Start2020(4, 2, 1, 1200, 10, kBusCom);
    // The payload must be set before the read that is to receive it; "1000.12340" is error number
    // 1 with the value 0.1234.
    bus.payload = "1000.12340";
    Error_Read2025(out.text, 3, 1, kBusCom);
    Error_Read2020(out.text, 3, kMissingCom);
    bus.payload = "0000100000002000";
    ConstPulse_Read(&out.real, &out.real2, 0, 1, kBusCom);
    ConstPulse_Read_withFirstPulse(&out.real, &out.real2, 1000, 1, kBusCom);
    // Other lines may stand between these, and their order is not checked, but each text must
    // match to the character. The 2200 in the last one is 2000 * 11 / 10.
    EXPECT_THAT(TakeLog(), testing::IsSupersetOf({
                               "Error_START2020_START=meterNO:4|highchl:2|lowchl:1|const:1200.0|pulse:10",
                               "Error_START2020_end=result:True",
                               "Error_Read2025_Start=meterno3",
                               "Err_read2025=1,0.1234",
                               "Error_Read2025_end=Merror:1,0.1234|result:True",
                               "Error_Read2020_end=comport open failed",
                               "constpulse_read4=Constant:0.000GL_Stand_Const:10000.000",
                               "constpulse_read_withfirstpulse5=p1:10.000p2:2200.000",
                           }));
}

class SimulatedUnits : public BenchTest {
protected:
    // The member units is initialised before this body runs, although it is declared further down.
    // The constant set here must equal the 8e6 given to the units, or the errors read back would
    // be shifted.
    SimulatedUnits() {
        units.meters[1] = {.constant = 1600, .error = 0.25, .daily_error = 0.5};
        units.meters[2] = {.constant = 1600, .error = -1.5};
        SetStdConst(8e6);
    }

    // A failed read gives "none", so it cannot be mistaken for an empty reading.
    static std::string ErrorAt(uint8_t position) {
        TextBuffer text;
        return Error_Read(text, position, kBusCom) ? text.Text() : "none";
    }

    sim::ErrorUnits& units = Com(kBusCom).Add<sim::ErrorUnits>(8e6);
};

TEST_F(SimulatedUnits, FindEachMetersErrorUntilTheyAreCleared) {
    ASSERT_TRUE(Error_Start(0, 1600, 5, kBusCom));
    EXPECT_EQ(ErrorAt(1), "1,0.250");
    EXPECT_EQ(ErrorAt(2), "1,-1.500");
    // Clearing one position must leave the others alone, so position 1 is read again afterwards.
    ASSERT_TRUE(ErrorClear(2, kBusCom));
    EXPECT_EQ(ErrorAt(1), "1,0.250");
    EXPECT_EQ(ErrorAt(2), "none");
}

TEST_F(SimulatedUnits, ShowAWrongStandardConstantAsAWrongError) {
    // The host now works out 8.8e6 / 1600 * 5 = 27500 pulses where 25000 would be right. The
    // factor 1.1 multiplies the meter's own 1.0025 to 1.10275, which reads as an error of 10.275.
    SetStdConst(8.8e6);
    ASSERT_TRUE(Error_Start(1, 1600, 5, kBusCom));
    EXPECT_EQ(ErrorAt(1), "1,10.275");
}

// A unit that answers after its first try has timed out is heard on its second, and its answer to that second
// try comes while the next position is being read.
TEST_F(SimulatedUnits, LateAnswerIsNeverBookedToAnotherPosition) {
    units.meters[5] = {.constant = 1600, .error = 0.5};
    units.meters[20] = {.constant = 1600, .error = -0.2};
    // 0x46 is position 5 and 0x55 is position 20, each with its delay in seconds.
    units.late = {{0x46, 0.7}, {0x55, 0.1}};
    ASSERT_TRUE(Error_Start(0, 1600, 5, kBusCom));
    EXPECT_EQ(ErrorAt(5), "1,0.500");
    // This wait brings the read of position 20 close to the moment when the leftover answer of
    // 0x46 arrives. The read must pass over that frame and still hear 0x55.
    Delay(0.45);
    EXPECT_EQ(ErrorAt(20), "1,-0.200");
}

TEST_F(SimulatedUnits, CountEnergyAndTimeAClock) {
    Outputs out;
    // Meter 1 runs 0.25 percent fast, so it gives 0.5 * 1.0025 * 1600 = 802 pulses, which read
    // back as 0.50125 beside the standard's 0.5.
    units.energy = 0.5;
    ASSERT_TRUE(ConstTest_Start(0, 1600, kBusCom));
    ASSERT_TRUE(ConstPulse_Read(&out.real, &out.real2, 1600, 1, kBusCom));
    ASSERT_TRUE(Clock_Error_Start(1, 1, 600, kBusCom));
    ASSERT_TRUE(Clock_Error_Read(out.text, 1, 1, 1, kBusCom));
    ASSERT_TRUE(Clock_SD_Start(1, 1, 60, kBusCom));
    ASSERT_TRUE(clock_SD_Error_Read(out.text2, 1, kBusCom));
    // Both clock readings show the daily error of 0.5 set for meter 1, each in its own format. The
    // texts come first and the two energies after them.
    EXPECT_EQ(out.Written(), "+0.50|1,0.500|0.50125|0.5");
}

}  // namespace
}  // namespace qkcom
