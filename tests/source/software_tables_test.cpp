// The files of the software correction, and the values that follow from them.
#include "source/correction/software_tables.h"

#include "foundation/serial/wait.h"
#include "foundation/state/output_state.h"
#include "stdmeter/meter_state.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

constexpr char kPoint[] =
    "hase1_UA200.000_UB000.000_UC000.000_IA005.0000_IB000.0000_IC000.0000_angA300.000_angB000.000_angC000."
    "000";

class SoftwareTables : public BenchTest {
protected:
    SoftwareTables() {
        Output().OutputParams = {
            .WiringMode = 1, .Freq = 50, .Ua = 20000, .Ia = 500, .PhiA = 300, .AngUb = 120, .AngUc = 240};
    }

    static std::string Section(const std::string& line) { return Cat("[p", kPoint, "]\r\n", line, "\r\n"); }
    static const Power_Data& Revised() { return Output().RevisedOutput; }
};

TEST_F(SoftwareTables, WithoutFilesTheSetPointGoesOutWithinTheLimits) {
    Output().OutputParams.Ub = 50000;
    Output().OutputParams.Ic = 21000;
    GetSoftSignalData();
    EXPECT_EQ(Revised().Freq, 50);
    EXPECT_EQ(Revised().WiringMode, 1);
    EXPECT_THAT((std::array{Revised().Ua, Revised().Ub, Revised().Uc}), ElementsAre(20000, 48000, 0));
    EXPECT_THAT((std::array{Revised().Ia, Revised().Ib, Revised().Ic}), ElementsAre(500, 0, 20000));
    EXPECT_THAT((std::array{Revised().PhiA, Revised().AngUb, Revised().AngUc}), ElementsAre(300, 120, 240));
}

TEST_F(SoftwareTables, APassRecordsWhatWasSentAndMeasuredAndGivesTheNextTry) {
    GetSoftSignalData();
    Meter().MeasuredData = {
        .Ua = 160, .Ub = 3, .Ia = 4.5, .PhiA = 300.5, .PhiB = 0.25, .AngUb = 119, .AngUc = 240};
    UpdateSoftReviseData();
    EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"), Section("200.0000=200,160,,,,,,,,,,"));
    EXPECT_EQ(FileText("SoftwareRevise/Ia.ini"), Section("005.0000=5,4.5,,,,,,,,,,"));
    EXPECT_EQ(FileText("SoftwareRevise/UaIa.ini"), Section("300.00=299.5"));
    EXPECT_EQ(FileText("SoftwareRevise/UbIb.ini"), Section("0.00=359.75"));
    EXPECT_EQ(FileText("SoftwareRevise/UaUb.ini"), Section("120.00-240.00=121"));
    EXPECT_FALSE(exists(Path("SoftwareRevise/Ub.ini"))) << "not set";
    EXPECT_EQ(Revised().Ua, 25000);
    EXPECT_EQ(Revised().PhiA, 299.5);

    PutFile("SoftwareRevise/Ua.ini", Section("200.0000=1,2,3,4,5,6,7,8,9,10,11,12"));
    UpdateSoftReviseData();
    EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"), Section("200.0000=250,160,1,2,3,4,5,6,7,8,9,10"));
}

// A reading more than 80 % from the set value, a tripped amplifier, is no output: no pair, and no angle
// that ends at it. Up to there it is learnt as any other.
TEST_F(SoftwareTables, APassThatReadsNoOutputLearnsNothingOfIt) {
    const struct {
        double volts, amperes;
        bool voltage_learnt, current_learnt;
    } cases[] = {{0, 5, false, true},      {39.9, 5, false, true},  {40.1, 5, true, true},
                 {200, 0.99, true, false}, {200, 9.1, true, false}, {359, 8.9, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volts << " V, " << c.amperes << " A");
        std::filesystem::remove_all(Path("SoftwareRevise"));
        GetSoftSignalData();
        Meter().MeasuredData = {.Ua = c.volts, .Ub = 3, .Ia = c.amperes, .PhiA = 301, .AngUb = 119};
        UpdateSoftReviseData();
        EXPECT_EQ(exists(Path("SoftwareRevise/Ua.ini")), c.voltage_learnt);
        EXPECT_EQ(exists(Path("SoftwareRevise/Ia.ini")), c.current_learnt);
        EXPECT_EQ(exists(Path("SoftwareRevise/UaIa.ini")), c.voltage_learnt && c.current_learnt);
        EXPECT_EQ(exists(Path("SoftwareRevise/UaUb.ini")), c.voltage_learnt) << "Ub is not set";
        EXPECT_EQ(Revised().PhiA, c.voltage_learnt && c.current_learnt ? 299 : 300);
    }
}

TEST_F(SoftwareTables, TheTwoNewestPairsDecide) {
    const std::pair<std::string, double> cases[] = {
        {"201,200.03,,", 201},
        {"201,200.03,150,100", 201},
        {"204,202,196,198,1,2", 200},
        {"200,160,7,", 250},
        {"200.05,161,199.95,159", 250},  // nearly equal tries: in proportion to their
                                         // mean
        {"205,x", 205},
        {"205,190,x,1", 205},
        {"x,190", 200},
        {"205,", 200},
        {"205,40.1", 480},  // still an output: steepest slope, highest voltage
        {"205,39.9", 200},  // no output: learnt anew
        {"210,0,204,202", 200},
        {"204,202,210,39.9,1,2", 204 - 2 * 204 / 202.0},  // the one real pair, in proportion
    };
    GetSoftSignalData();
    for (const auto& [history, volts] : cases) {
        PutFile("SoftwareRevise/Ua.ini", Section("200.0000=" + history));
        GetSoftSignalData();
        EXPECT_NEAR(Revised().Ua, volts * 100, 1e-6) << history;
    }
}

TEST_F(SoftwareTables, AStoredAngleIsBroughtIntoOneTurnAndIsZeroWhenItIsNoNumber) {
    GetSoftSignalData();
    for (const auto& [stored, degrees] : {std::pair{"-59.5", 300.5}, {"x", 0.0}}) {
        PutFile("SoftwareRevise/UaIa.ini", Section(Cat("300.00=", stored)));
        GetSoftSignalData();
        EXPECT_EQ(Revised().PhiA, degrees) << stored;
    }
}

TEST_F(SoftwareTables, TheSlopeIsBounded) {
    const auto one_step_on = [](double slope) { return GetReviseX(0, 1, 0, 1, 10, 10 + slope) - 10; };
    EXPECT_NEAR(one_step_on(5), 3, 1e-9);
    EXPECT_NEAR(one_step_on(0), 0.3, 1e-9);
    EXPECT_NEAR(one_step_on(-0.1), -0.3, 1e-9);
    EXPECT_NEAR(one_step_on(-4), -3, 1e-9);
    EXPECT_EQ(GetReviseX(0, 5, 2, 2, 7, 9), 7);
    EXPECT_EQ(GetReviseX(0, -2, 0, 1, 0, 1), 0.00029);
}

// Tables that an editor saved as "Unicode" are used, and stay in their encoding.
TEST_F(SoftwareTables, ATableInUtf16IsUsedAndKeptInItsEncoding) {
    const std::u16string point(kPoint, kPoint + sizeof kPoint - 1);
    for (const char* encoding : {"UTF-16 LE", "UTF-16 BE"}) {
        SCOPED_TRACE(encoding);
        PutFile("SoftwareRevise/Ua.ini",
                Saved(u"; 校正\r\n[p" + point + u"]\r\n200.0000=200,160\r\n", encoding));
        PutFile("SoftwareRevise/ReviseOK.ini", Saved(u"[loadpoint]\r\nP" + point + u"=1\r\n", encoding));
        EXPECT_TRUE(IsReviseOK());
        GetSoftSignalData();
        EXPECT_EQ(Revised().Ua, 25000);

        Meter().MeasuredData = {.Ua = 201};
        UpdateSoftReviseData();
        SetReviseOK();
        EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"),
                  Saved(u"; 校正\r\n[p" + point + u"]\r\n200.0000=250,201,200,160,,,,,,,,\r\n", encoding));
        EXPECT_EQ(FileText("SoftwareRevise/ReviseOK.ini"),
                  Saved(u"[loadpoint]\r\nP" + point + u"=1\r\n", encoding));
    }
}

// Another program in the same folder replaces the table while this pass waits for it: the pass reads the
// table only once it has it, so both points stay. One that keeps the table too long costs this pass its
// point.
TEST_F(SoftwareTables, APassChangesATableOnlyOnceAnotherProgramHasLetGoOfIt) {
    const std::string other = "[phase1_UA100.000]\r\n100.0000=100,99,,,,,,,,,,\r\n";
    for (const double held : {0.5, 3.5}) {
        SCOPED_TRACE(held);
        std::filesystem::remove_all(Path("SoftwareRevise"));
        PutFile("SoftwareRevise/Ua.ini", "");
        GetSoftSignalData();
        const platform::FileLock lock = platform::TryLockFile(Path("SoftwareRevise/Ua.ini.lock"));
        ASSERT_NE(lock.handle, 0);
        Post(held, [&] {
            PutFile("SoftwareRevise/Ua.ini", other);
            platform::UnlockFile(lock.handle);
        });
        Meter().MeasuredData = {.Ua = 199, .Ia = 5};
        const double seconds = Duration(UpdateSoftReviseData);
        EXPECT_NEAR(seconds, std::min(held, 3.0), 0.01);
        EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"),
                  held < 3 ? other + "\r\n" + Section("200.0000=200,199,,,,,,,,,,") : "");
        EXPECT_EQ(FileText("SoftwareRevise/Ia.ini"), Section("005.0000=5,5,,,,,,,,,,")) << "not held";
        Delay(1);  // for the other program to finish
    }
}

TEST_F(SoftwareTables, AMarkBelongsToOneLoadPointAndNeverToZero) {
    EXPECT_FALSE(IsReviseOK());
    SetReviseOK();
    EXPECT_TRUE(IsReviseOK());
    Output().OutputParams.PhiA = 60;
    EXPECT_FALSE(IsReviseOK());
    Output().OutputParams = {};
    SetReviseOK();
    EXPECT_EQ(FileText("SoftwareRevise/ReviseOK.ini"), Cat("[loadpoint]\r\nP", kPoint, "=1\r\n"));
}

// The load point of OutputTest's Adjust(), in the channel and angle tables.
constexpr char kOutputPoint[] =
    "[phase1_UA220.000_UB220.000_UC220.000_IA005.0000_IB005.0000_IC005.0000_angA060.000_angB060.000_angC060."
    "000]\r\n";

class TablesInAnOutput : public OutputTest {
protected:
    // The largest voltage and current that the source was told to give during `output`.
    std::pair<double, double> Highest(const std::function<void()>& output) const {
        double volts = 0;
        double amperes = 0;
        source->OnChange([&] {
            volts = std::max(volts, std::ranges::max(source->set_point.u));
            amperes = std::max(amperes, std::ranges::max(source->set_point.i));
        });
        output();
        return {volts, amperes};
    }
};

// A pair whose reading is no output at all (a tripped amplifier, a table cut mid-line) is no correction: the
// set value goes out and the point is learnt anew.
TEST_F(TablesInAnOutput, AnEntryThatReadNoOutputIsNoCorrection) {
    const struct {
        std::vector<std::string> files;
        const char* entry;
    } cases[] = {
        {{"Ua.ini", "Ub.ini", "Uc.ini"}, "220.0000=220,2"},
        {{"Ua.ini"}, "220.0000=220,0"},
        {{"Ia.ini", "Ib.ini", "Ic.ini"}, "005.0000=5,0.003"},
        {{"Ua.ini"}, "220.0000=220.1,219.9,220,2,,,,,,,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Wire();
        std::filesystem::remove_all(Path("SoftwareRevise"));
        source->gain_error = 0.002;
        SetSoftwareReviseMode(1);
        for (const std::string& file : c.files) {
            PutFile("SoftwareRevise/" + file, Cat(kOutputPoint, c.entry, "\r\n"));
        }
        const auto [volts, amperes] = Highest([&] { EXPECT_TRUE(Adjust()) << LastError(); });
        EXPECT_LT(volts, 221);
        EXPECT_LT(amperes, 5.02);
        EXPECT_EQ(FileText("SoftwareRevise/ReviseOK.ini"),
                  "[loadpoint]\r\nPhase1_UA220.000_UB220.000_UC220.000_IA005.0000_IB005.0000_IC005.0000_"
                  "angA060.000_angB060.000_angC060.000=1\r\n");
    }
}

// A pass whose table another program keeps beyond the wait learns its pair for this output only: the point
// is not marked, or the next output would take the known point's way with no entry. That output learns it.
TEST_F(TablesInAnOutput, APointWhosePairWasNotStoredIsNotMarked) {
    Wire();
    source->gain_error = 0.002;
    SetSoftwareReviseMode(1);
    std::filesystem::create_directories(Path("SoftwareRevise"));
    const platform::FileLock lock = platform::TryLockFile(Path("SoftwareRevise/Ua.ini.lock"));
    ASSERT_NE(lock.handle, 0);
    EXPECT_TRUE(Adjust()) << LastError();
    EXPECT_FALSE(exists(Path("SoftwareRevise/Ua.ini")));
    EXPECT_TRUE(exists(Path("SoftwareRevise/Ia.ini"))) << "not held";
    EXPECT_FALSE(IsReviseOK());

    platform::UnlockFile(lock.handle);
    EXPECT_TRUE(Adjust()) << LastError();
    EXPECT_THAT(FileText("SoftwareRevise/Ua.ini"), testing::StartsWith(kOutputPoint));
    EXPECT_TRUE(IsReviseOK());
}

}  // namespace
}  // namespace qkcom
