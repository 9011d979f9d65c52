// Reading a meter until the output is stable. An output that is only Settled is accepted after `max_time`
// seconds; an Unstable one gets 5 s more, 10 s with a wave type. Neither wait looks for a stop request.
#pragma once

#include <string>

#include "foundation/serial/port_registry.h"
#include "source/correction/stability.h"

namespace qkcom {

// Reads the standard meter on `meter`, which may be null, into MeasuredData. False, with the alarm lamp on,
// when the output never settles or the meter fails three times; the latter also ends the wave type.
bool WaitForSourceStableEnhance(TSerialPort* meter, double max_time, Grades grades);

// Also ends as soon as a reading is near `set_point`, judges steadiness on the channels that `set_point`
// sets, and leaves MeasuredData and the lamp alone.
bool WaitForSourceStable(const std::string& model, const PortHandle& port, const Power_Data& set_point,
                         double max_time);

}  // namespace qkcom
