// The two waits for a stable output: how each ends, and when.
#include "source/correction/stability_wait.h"

#include "foundation/state/output_state.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

class StabilityWait : public OutputTest {
protected:
    StabilityWait() {
        Wire();
        EXPECT_TRUE(AdjustNew());
    }

    // The flag starts as the opposite of the expected result, so a wait that never assigns it
    // fails the test. Duration and outcome are both checked, because a right answer at the wrong
    // time means another exit was taken.
    static void ExpectWait(Grades grades, bool result, double seconds) {
        bool stable = !result;
        const auto wait = [&] { stable = WaitForSourceStableEnhance(MainMeter(), 3, grades); };
        EXPECT_NEAR(Duration(wait), seconds, 0.4);
        EXPECT_EQ(stable, result);
    }

    static void ExpectAccuracyWait(bool result, double seconds) {
        bool reached = !result;
        const auto wait = [&] {
            reached = WaitForSourceStable("QK8622B", MainMeterHandle(), Output().OutputParams, 3);
        };
        EXPECT_NEAR(Duration(wait), seconds, 0.25);
        EXPECT_EQ(reached, result);
    }
};

TEST_F(StabilityWait, TheLevelDecidesHowLongItLasts) {
    source->noise = 0.01;
    ExpectWait({.loose = 9, .tight = 5}, true, 0.2);
    ExpectWait({.loose = 5, .tight = 0}, true, 3);
    EXPECT_NE(GetAlarmLedState(), 3);
    // With the same noise, grades of 9 and 5 end the wait after 0.2 s, 5 and 0 after 3 s, and 0
    // and 0 let it run out after 8 s. Only running out puts the lamp into state 3.
    ExpectWait({.loose = 0, .tight = 0}, false, 8);
    EXPECT_EQ(GetAlarmLedState(), 3);
    // Wave type 6 stretches the limit by five seconds, from 8 to 13, and running out leaves the
    // wave set. A dead meter, in the next test, resets it to 0.
    Set_WaveType(6);
    ExpectWait({.loose = 0, .tight = 0}, false, 13);
    EXPECT_EQ(GetSignalWaveType(), 6);
}

TEST_F(StabilityWait, AFrozenReadingPassesAndADeadMeterEndsTheWave) {
    source->noise = 0;
    ExpectWait({}, true, 1.2);

    Set_WaveType(6);
    Com(kMeterCom).unplugged = true;
    EXPECT_FALSE(WaitForSourceStableEnhance(MainMeter(), 3, {}));
    EXPECT_EQ(GetAlarmLedState(), 3);
    EXPECT_EQ(GetSignalWaveType(), 0);
}

TEST_F(StabilityWait, TheAccuracyWaitAlsoGoesByTheDeviation) {
    source->gain_error = 0.005;
    ExpectAccuracyWait(true, 0);
    source->gain_error = 0.1;
    ExpectAccuracyWait(true, 0.2);
    source->gain_error = -0.9;
    source->noise = 0.01;
    ExpectAccuracyWait(false, 3.1);

    // A frozen reading gets eight polls, three seconds and one more chance.
    source->noise = 0;
    ExpectAccuracyWait(false, 4.6);
    source->gain_error = 0.02;
    ExpectAccuracyWait(true, 4.6);
    source->gain_error = 0.1;
    ExpectAccuracyWait(false, 4.6);
    // The reading moves once, at 3 s, within the last chance. That is enough to pass at the 10 %
    // error that has just failed while frozen.
    Post(3, [&] { source->gain_error = 0.11; });
    ExpectAccuracyWait(true, 4.6);
}

}  // namespace
}  // namespace qkcom
