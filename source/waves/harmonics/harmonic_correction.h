// The source corrects its harmonics from what a QK8622B measures of them. It takes the meter's records as
// they are, the voltages' at 0302h and the currents' at 0304h:
//
//     00  03  4650  017C      channel, order, angle and content in hundredths
#pragma once

#include "source/source_call.h"

namespace qkcom {

// One pass: reads the content of the orders in HarmTable, writes it to the source and lets the output settle.
// Does nothing with another meter, without a table-based wave type, or while IfHarmRevise is off. A pass that
// fails leaves the harmonics as they are.
void Harm_ReviseSample(const SourceCall& call);

}  // namespace qkcom
