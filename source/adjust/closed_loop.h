// What follows an output sequence: the source is corrected against the standard meter.
#pragma once

#include "source/source_call.h"

namespace qkcom {

// Corrects by the software tables, by the coil's loop, by the closed loop or not at all, as the output and
// the options call for. `since_start` runs from the start of the host's call. A failure leaves its text in
// LastError.
bool CorrectOutput(const SourceCall& call, const Stopwatch& since_start);

// A dip is over before it could be corrected, and without a meter nothing can be. Ends such an output;
// false for any other.
bool EndIfUncorrectable(const SourceCall& call);

}  // namespace qkcom
