// The demand test: the standard meter's total active power, sampled every five seconds and averaged over a
// window.
#include "qkcom/demand.h"

#include <atomic>
#include <chrono>
#include <deque>

#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/reading.h"

using namespace qkcom;

namespace {

constexpr double kSampleSeconds = 5;
constexpr std::size_t kMostSamples = 10000;

struct DemandSample {
    std::chrono::milliseconds Time;
    double Power;
};

struct DemandState {
    std::deque<DemandSample> Samples;  // the oldest first
    std::atomic<bool> DemandRunning = false;
};

DemandState& Demand() { return LibraryState<DemandState>(); }

double Seconds(std::chrono::milliseconds time) { return std::chrono::duration<double>(time).count(); }

void TakeSample() {
    if (!Retry({3}, [] { return ReadStdMeter(Ports().StdMeterPort[0], Decode::Yes) != kRecvBad; })) return;

    const DemandSample sample{std::chrono::floor<std::chrono::milliseconds>(platform::Now()),
                              Meter().MeasuredData.PSum};
    if (Demand().Samples.size() == kMostSamples) Demand().Samples.pop_front();
    Demand().Samples.push_back(sample);
    DebugLog("demandTimeAndPower",
             Cat(FormatFloat("0.000", Seconds(sample.Time)), ',', FormatFloat("0.00", sample.Power)));
}

}  // namespace

qk_bool Demand_Test_Start(const char* model, uint8_t port) {
    return Guarded([&] {
        StdMeter_SetupModel(Text(model));
        if (!OpenStdMeterPort(port)) return false;
        Demand().Samples.clear();
        Demand().DemandRunning = true;
        for (;;) {
            PumpMessagesOnce();
            Delay(kSampleSeconds);
            if (!Demand().DemandRunning) return true;
            TakeSample();
        }
    });
}

qk_bool Demand_Test_Stop() {
    return Guarded([] { Demand().DemandRunning = false; });
}

qk_bool Demand_Test_Read(double* average, double window) {
    return Guarded([&] {
        double& result = Out(average);
        const std::deque<DemandSample>& samples = Demand().Samples;
        if (samples.size() < 2 || window < 0) return false;

        double sum = 0;
        int count = 0;
        for (const DemandSample& sample : samples) {
            if (Seconds(samples.back().Time - sample.Time) > window) continue;
            sum += sample.Power;
            ++count;
        }
        result = sum / count;
        return true;
    });
}
