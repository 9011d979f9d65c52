// The demand test: the standard meter's total active power, sampled every five seconds and averaged over a
// window.
#include "qkcom/stdmeter/demand.h"

#include <atomic>
#include <chrono>

#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "stdmeter/demand_samples.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/reading.h"

using namespace qkcom;

namespace {

constexpr double kSampleSeconds = 5;

struct DemandState {
    DemandSamples Samples;
    std::atomic<bool> DemandRunning = false;
};

DemandState& Demand() { return LibraryState<DemandState>(); }

// A meter that does not report the total active power gives no samples, and so no average.
void TakeSample() {
    const std::optional<double> power = ReadTotalActivePower(MainMeter(), 3);
    if (!power) return;

    const auto time = std::chrono::floor<std::chrono::milliseconds>(platform::Now());
    const double seconds = std::chrono::duration<double>(time).count();
    const double watts = *power;
    Demand().Samples.Add(time, watts);
    DebugLog("demandTimeAndPower", Cat(FormatFloat("0.000", seconds), ',', FormatFloat("0.00", watts)));
}

}  // namespace

qk_bool Demand_Test_Start(const char* model, uint8_t port) {
    return Guarded([&] {
        StdMeter_SetupModel(Text(model));
        if (!OpenStdMeterPort(port)) return false;
        Demand().Samples = {};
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
        const std::optional<double> mean = Demand().Samples.Average(window);
        if (mean) result = *mean;
        return mean.has_value();
    });
}
