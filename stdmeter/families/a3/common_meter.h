// Reading any meter that understands the text commands of the QK8622B, whatever its model is called:
//
//     READ:PHASEMODE=?     READ:PHASEMODE=0;
//     READ:MEA=?;          READ:MEA=5.0,5.0,5.0,220.0,220.0,220.0,...;
#pragma once

#include <optional>
#include <string>

#include "foundation/serial/port_registry.h"

namespace qkcom {

// The meter's own list; nothing when it does not answer, or with fewer than 30 values. Its wiring mode goes
// into the range record, and the reading into MeasuredData.
std::optional<std::string> ReadCommonMeter(TSerialPort& meter);

}  // namespace qkcom
