// The files of the software correction, and the values that follow from them.
#include "source/correction/software_tables.h"

#include "foundation/state/output_state.h"
#include "stdmeter/meter_state.h"
#include "tests/support/bench_test.h"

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
    Meter().MeasuredData = {.Ua = 160, .Ub = 3, .PhiA = 300.5, .PhiB = 0.25, .AngUb = 119, .AngUc = 240};
    UpdateSoftReviseData();
    EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"), Section("200.0000=200,160,,,,,,,,,,"));
    EXPECT_EQ(FileText("SoftwareRevise/UaIa.ini"), Section("300.00=299.5"));
    EXPECT_EQ(FileText("SoftwareRevise/UbIb.ini"), Section("0.00=359.75"));
    EXPECT_EQ(FileText("SoftwareRevise/UaUb.ini"), Section("120.00-240.00=121"));
    EXPECT_FALSE(exists(Path("SoftwareRevise/Ub.ini"))) << "not set";
    EXPECT_FALSE(exists(Path("SoftwareRevise/Ia.ini"))) << "not measured";
    EXPECT_EQ(Revised().Ua, 25000);
    EXPECT_EQ(Revised().PhiA, 299.5);

    PutFile("SoftwareRevise/Ua.ini", Section("200.0000=1,2,3,4,5,6,7,8,9,10,11,12"));
    UpdateSoftReviseData();
    EXPECT_EQ(FileText("SoftwareRevise/Ua.ini"), Section("200.0000=250,160,1,2,3,4,5,6,7,8,9,10"));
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

}  // namespace
}  // namespace qkcom
