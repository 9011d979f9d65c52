// The harmonics that the QK8622B measures. Their content is asked for by channel and order, here the third
// and fifth of the voltage and none of the current, and comes in records of six bytes:
//
//     CC  00 02 03 05  03 00
//     CC  00 03 0B B8 03 E8  00 05 ...      channel, order, angle and content in hundredths
//
// The active powers of one phase come in three segments of BCD records, here 123.40 W of the third:
//
//     F8 07
//     F8 07  03 01 23 40  ...
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/serial/port_handle.h"

namespace qkcom {

using TintArray = std::vector<int>;
using Tint2dArray = std::vector<TintArray>;

// The records of the voltages or the currents as hex text; nothing when the meter does not answer.
//
// `orders` has a list for each phase. With a source that takes harmonics per phase, the first list that is
// not empty is asked of all three phases, and nothing is sent when there is none; otherwise list 0 is asked
// of phase A. An order that is no byte, or too many for one frame, throws before anything is sent.
std::optional<std::string> ReadHarmContent_QK8622B(const PortHandle& port, bool is_current,
                                                   const Tint2dArray& orders);

// The same with the command CEh, which always asks all three phases.
std::optional<std::string> ReadHarmContentCE_QK8622B(const PortHandle& port, bool is_current,
                                                     const Tint2dArray& orders);

// Watts, by order: element 1 is the fundamental, element 0 stays 0, as do the orders the meter leaves out.
using HarmPowers = std::array<double, 100>;

// Of phase 1, 2 or 3; nothing when the meter does not answer.
std::optional<HarmPowers> ReadHarmPowerFrames(const PortHandle& port, int phase);

// Of all three phases; nothing as soon as one is not answered.
std::optional<std::array<HarmPowers, 3>> ReadAllHarmPowerFrames(const PortHandle& port);

}  // namespace qkcom
