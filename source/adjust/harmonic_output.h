// Putting harmonics or the dynamic load onto an output that already stands.
#pragma once

#include <string>

namespace qkcom {

// Needs a QK8622B and a source that raises its harmonics on command. It leaves the set-point, the run flag
// and LastError alone, and is false when the output is switched off meanwhile.
bool OutputHarmonics(const std::string& model, int port_no);

}  // namespace qkcom
