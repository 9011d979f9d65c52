// The second half of the bookkeeping: from the Dest and Last groups of a meter's range record, which changes
// are due before the output and which after it.
#pragma once

#include "foundation/serial/port_registry.h"

namespace qkcom {

// `slot` only numbers the log lines.
void Gear_Update(TSerialPort& meter, int slot);

// For the currents and the coil channel. The main voltage ranges and the phase types are left alone.
void Gear_UpdateRC(TSerialPort& meter);

}  // namespace qkcom
