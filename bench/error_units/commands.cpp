#include "bench/error_units/commands.h"

#include "foundation/state/options.h"
#include "stdmeter/constants.h"

namespace qkcom {
namespace {

double EffectiveConstant(double meter_const) {
    const HostOptions& options = Options();
    const bool transformers = options.HmcFlag || options.Hmc2016Flag;
    return Finite(transformers ? meter_const * options.HmcINum * options.HmcUNum : meter_const);
}

}  // namespace

std::int32_t StdPulsesFor(std::int32_t pulses, double meter_const) {
    return Narrow<std::int32_t>(GetStdPulseCount(pulses, EffectiveConstant(meter_const)));
}

std::int32_t HarmStdPulsesFor(std::int32_t pulses, double meter_const) {
    return Narrow<std::int32_t>(GetHarmStdPulseCount(pulses, EffectiveConstant(meter_const)));
}

Bytes PulseCounts(std::int32_t pulses, std::int32_t std_pulses) {
    return Digits(4, pulses) + Digits(9, std_pulses);
}

Bytes ChannelDigits(std::int32_t high_channel, std::int32_t low_channel) {
    const bool has_high = high_channel >= 0 && high_channel < 3;
    return WrappedDigit(low_channel) + (has_high ? WrappedDigit(high_channel) : "");
}

}  // namespace qkcom
