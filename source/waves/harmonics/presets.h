// Choosing a wave shape by its number.
#pragma once

namespace qkcom {

// Makes it the wave type, and HarmTable its content: a preset, the set-point's single harmonics, or nothing.
// Only the return to a sine talks to the source.
void SelectWave(int wave_type);

}  // namespace qkcom
