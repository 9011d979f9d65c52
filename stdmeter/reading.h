// Reading a standard meter through the driver of its model. A read hands back the meter's raw reply, or
// exactly "RECV_BAD", and never throws. The record changes only with a good reply, and is then scaled by the
// transformer ratios. A meter on the source's line needs no switching: both simply hear every request.
#pragma once

#include <optional>
#include <string>

#include "foundation/serial/port_registry.h"
#include "foundation/state/power_data.h"
#include "stdmeter/families/driver.h"

namespace qkcom {

enum class Decode { No, Yes };

// Reads the meter that StdMeterModel names, on the port of a slot, which may be empty. Decodes into
// MeasuredData.
std::string ReadStdMeter(TSerialPort* slot, Decode decode);

// ReadStdMeter for MeasuredData alone; false when every try fails.
bool ReadMeter(TSerialPort* slot, int tries);

// ReadMeter, and the total active power of the reading; nothing when every try fails or the meter does not
// report that power.
std::optional<double> ReadTotalActivePower(TSerialPort* slot, int tries);

// Reads the meter of a request for a caller, which names no record or entry. Decodes into `record`.
std::string ReadStdMeterTo(const ReadRequest& request, Decode decode, Power_Data& record);

// The current of phase 1, 2 or 3 in MeasuredData; 0 for any other.
double GetMeasuredPhaseCurrent(int phase);

}  // namespace qkcom
