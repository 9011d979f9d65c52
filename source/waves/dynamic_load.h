// The dynamic load: the source changes its current quickly, in a pattern of two 16-bit parameters.
#pragma once

#include "source/source_call.h"

namespace qkcom {

struct LoadPattern {
    int A = 0;
    int B = 0;
};

// Makes it the wave of the next output.
void SelectDynamicLoad(LoadPattern pattern);

// Sends the selected pattern. False under another wave type, and for a parameter that does not fit.
bool Source_SendDynamicLoad(const SourceCall& call);

// Changes a standing output over. The result is that of the pattern's write.
bool SwitchToDynamicLoad(const SourceCall& call, const PortHandle& meter, LoadPattern pattern);

}  // namespace qkcom
