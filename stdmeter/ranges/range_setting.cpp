/*
 * Finds the setter for the meter in use, hands it the enlarged currents and waits for the meter to
 * settle in its new ranges.
 */
#include "stdmeter/ranges/range_setting.h"

#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "stdmeter/constants.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/meter_state.h"

namespace qkcom {

double EnlargedCurrent(double amperes) { return amperes * LowCurrentScale(amperes); }

// Works on its own copy, so the caller's ranges stay as they were; voltages pass through
// unchanged.
Gears WithEnlargedCurrents(Gears ranges) {
    for (double* amperes : {&ranges.Ia, &ranges.Ib, &ranges.Ic, &ranges.I}) {
        *amperes = EnlargedCurrent(*amperes);
    }
    return ranges;
}

bool SetStdMeterRange(const PortHandle& port, int wiring, double volts, double amperes) {
    RangeSetter* const set_range = RangeSetterFor(Meter().StdMeterModel, kMainRoute);
    // The setter's result is kept until after the wait.
    const bool taken = set_range(port, wiring, volts, EnlargedCurrent(amperes));
    Delay(Config().DelayAfterGearChange);
    return taken;
}

bool SetStdMeterRangePerPhase(const PortHandle& port, int wiring, const Gears& ranges) {
    // For another model the && stops here: nothing is sent, but the wait still follows.
    const bool taken = Meter().StdMeterModel == "QK8622B" &&
                       SetStdMeterRangePerPhase_QK8622B(port, wiring, WithEnlargedCurrents(ranges));
    Delay(Config().DelayAfterGearChange);
    return taken;
}

}  // namespace qkcom
