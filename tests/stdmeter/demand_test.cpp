// The demand test, with a host that acts from its message handlers.
#include <optional>

#include "stdmeter/demand_samples.h"
#include "tests/sim/instruments/qk8622b.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

class Demand : public BenchTest {
protected:
    Demand() { line.Add<sim::Qk8622b>(source); }

    // From second `time` on the meter measures this power.
    void LoadAt(double time, double watts) {
        Post(time, [this, watts] { source.set_point = {50, {100, 0, 0}, {watts / 100, 0, 0}}; });
    }

    static bool RunUntil(double time) {
        Post(time, Demand_Test_Stop);
        return Demand_Test_Start("QK8622B", kMeterCom);
    }

    static std::optional<double> Average(double window) {
        double average = 0;
        return Demand_Test_Read(&average, window) ? std::optional{average} : std::nullopt;
    }

    sim::Source source;
    sim::Line& line = Com(kMeterCom);
};

TEST_F(Demand, AveragesTheSamplesOfTheWindow) {
    for (const int sample : {1, 2, 3, 4}) LoadAt(5 * sample - 2, 100 * sample);
    Post(7, [] { EXPECT_EQ(Average(60), std::nullopt); });
    Post(12, [] { EXPECT_EQ(Average(60), 150); });
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(RunUntil(22)); }), 25.2, 0.1);

    EXPECT_FALSE(Demand_Test_Start("QK8622B,99", kMissingCom));
    EXPECT_EQ(Average(0), 400);
    EXPECT_EQ(Average(6), 350);
    EXPECT_EQ(Average(20), 250);
    EXPECT_EQ(Average(-1), std::nullopt);

    EXPECT_TRUE(RunUntil(7));
    EXPECT_EQ(Average(60), std::nullopt);
}

TEST_F(Demand, OutlastsASilentMeterAndAClosedPort) {
    LoadAt(0, 100);
    Post(7, [this] { line.drop_requests = 9; });
    LoadAt(30, 400);
    Post(36, Dll_Port_Close);
    EXPECT_TRUE(RunUntil(50));
    EXPECT_THAT(line.TakeSent(), SizeIs(11));
    EXPECT_EQ(Average(60), 250);
}

TEST_F(Demand, NeedsAMeterThatReportsTheTotalActivePower) {
    Com(kSourceCom).Add<sim::QnMeter>(source, sim::QnMeter::Kind::SinglePhase);
    LoadAt(0, 150);
    Post(12, Demand_Test_Stop);
    EXPECT_TRUE(Demand_Test_Start("QK8422", kSourceCom));
    EXPECT_EQ(Average(60), 150);

    // A reading of this meter holds voltages, currents and an angle, but no power.
    Com(kSourceCom).AnswerWith([](const sim::Bytes&) { return std::string(159, '1') + '\x03'; });
    Post(12, Demand_Test_Stop);
    EXPECT_TRUE(Demand_Test_Start("VX6424A", kSourceCom));
    EXPECT_EQ(Average(60), std::nullopt);
}

TEST(DemandSamples, TheOldestMakesRoomAfterTenThousand) {
    constexpr double kWholeDay = 86400;
    DemandSamples samples;
    // Sample n measures n watts.
    const auto add = [&](int n) { samples.Add(std::chrono::seconds{5 * n}, n); };
    for (int n = 1; n <= 10000; ++n) add(n);
    EXPECT_EQ(samples.Average(kWholeDay), (1 + 10000) / 2.0);
    add(10001);
    EXPECT_EQ(samples.Average(kWholeDay), (2 + 10001) / 2.0);
    EXPECT_EQ(samples.Average(5), (10000 + 10001) / 2.0);
}

}  // namespace
}  // namespace qkcom
