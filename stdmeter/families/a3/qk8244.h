// The QK8244, the meter of the Rogowski-coil mode. It takes text commands in A4 01 frames, and always on the
// port of the main standard meter:
//
//     READ:MEA=?;                       READ:MEA=5.0,5.0,5.0,25.0,25.0,25.0,...;
//     SET:STALL=1,40,40,40,1,5,5,5;     SET:OK;
#pragma once

#include "stdmeter/families/driver.h"

namespace qkcom {

// A read into a record stores the currents, the coil voltages and MeterExtra, and gives only the list.
Reader ReadStdMeter_QK8244;

// The meter's own list.
Decoder DecodeStdMeter_QK8244;

// `volts` is the coil voltage; the meter has no wiring modes. It is told the coil's ratio too.
RangeSetter SetStdMeterRange_QK8244;

}  // namespace qkcom
