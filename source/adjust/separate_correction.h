// The corrections that the host asks for in a call of their own, on the ports and the set-point of the last
// output.
#pragma once

namespace qkcom {

// The second edition's closed loop.
bool CorrectOutput_New();

// One write-back as soon as the reading is near the set-point, without waiting for stability.
bool CorrectOnce();

}  // namespace qkcom
