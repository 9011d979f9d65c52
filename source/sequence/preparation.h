// Getting the bench ready for a new set-point: the output drops to zero when a meter must change its voltage
// range or its current terminal, or the source its frequency, and the meters go into the ranges that the
// change needs.
#pragma once

#include <optional>
#include <string>

#include "source/sequence/output_sequence.h"
#include "source/sequence/range_steps.h"

namespace qkcom {

// Nothing when all went well; else the reason, which may be empty.
std::optional<std::string> SignalOutputPrepare(const SourceCall& call, const OutputRequest& request);

// The same for the coil sequence and the main meter alone. Its time counts from the start of the sequence.
struct CoilPreparation {
    SequenceResult result = SequenceResult::Done;
    bool zeroed = false;  // then the meter is in its final ranges already
};
CoilPreparation PrepareCoilOutput(const SourceCall& call, const OutputRequest& request,
                                  Stopwatch since_start);

// What a range change means to the coil sequence.
SequenceResult ResultOf(RangeOutcome outcome);

}  // namespace qkcom
