// The wave types that the library itself selects or acts on. The other presets go by their numbers.
#pragma once

#include "foundation/state/output_state.h"

namespace qkcom {

inline constexpr int kSineWave = 0;
inline constexpr int kSingleHarmonicsWave = 2;  // its content travels with the set-point
inline constexpr int kSynthesisedWave = 4;
inline constexpr int kDipWave = 5;
inline constexpr int kDynamicLoadWave = 8;
inline constexpr int kHostHarmonicsWave = 9;  // HarmTable as the host has filled it
inline constexpr int kPulsedWave = 11;        // the preset whose RMS values lie far from the set-point
inline constexpr int kInstantDipWave = 13;

// The bodies of the frames that tell a QK8622B which kind of wave it is to measure.
inline constexpr char kMeasureSine[] = "C0270001";
inline constexpr char kMeasureDistortedWave[] = "C0080101";

// That of the present output, or of the next.
inline int WaveType() { return Output().OutputParams.WaveType; }

}  // namespace qkcom
