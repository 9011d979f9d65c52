// The sequences that take the source from its present output to a new one and keep the standard meters'
// ranges right on the way: a range that must grow is set before the output, one that may shrink once it has
// settled. The caller has set the rated values and the frequency. Without a meter in slot 0 no range is
// touched.
#pragma once

#include "source/set_point.h"
#include "source/source_call.h"

namespace qkcom {

enum class SequenceResult {
    Done,
    Failed,
    Stopped,  // or the preparation failed
};

// For an element and a power factor.
SequenceResult Source_Output(const SourceCall& call, const OutputRequest& request);

// For explicit angles.
SequenceResult Source_OutputEnhance(const SourceCall& call, OutputRequest request);

// For the Rogowski-coil mode, on the main meter alone.
SequenceResult Source_OutputRC(const SourceCall& call, const OutputRequest& request);

}  // namespace qkcom
