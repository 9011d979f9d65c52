// The wave types that the library itself selects or acts on. The other presets go by their numbers.
#pragma once

#include "foundation/state/output_state.h"
#include "foundation/text/text.h"

namespace qkcom {

inline constexpr int kSineWave = 0;
inline constexpr int kSingleHarmonicsWave = 2;  // its content travels with the set-point
inline constexpr int kSynthesisedWave = 4;
inline constexpr int kDipWave = 5;
inline constexpr int kDynamicLoadWave = 8;
inline constexpr int kHostHarmonicsWave = 9;  // HarmTable as the host has filled it
inline constexpr int kPulsedWave = 11;        // the preset whose RMS values lie far from the set-point
inline constexpr int kInstantDipWave = 13;

// The wave types whose content is HarmTable.
constexpr bool InHarmWaveTypes(int wave_type) {
    return IsOneOf(wave_type, 6, 7, 9, 10, 11, 12, 20, 21, 22, 23);
}

// That of the present output, or of the next.
inline int WaveType() { return Output().OutputParams.WaveType; }

}  // namespace qkcom
