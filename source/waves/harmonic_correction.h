// The source corrects its harmonics from what a QK8622B measures of them.
#pragma once

#include "foundation/serial/port_handle.h"

namespace qkcom {

// One pass: reads the content of the orders in HarmTable, writes it to the source and lets the output settle.
// Does nothing with another meter, without a table-based wave type, or while IfHarmRevise is off. A pass that
// fails leaves the harmonics as they are.
void Harm_ReviseSample(const PortHandle& source);

}  // namespace qkcom
