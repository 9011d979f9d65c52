// The part of the source control's state that the layers below it read: the meter drivers copy angles from
// the set-point, and the range choice allows for its harmonics.
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>

#include "foundation/state/library_state.h"
#include "foundation/state/power_data.h"
#include "foundation/text/text.h"

namespace qkcom {

enum class RunFlag { StopRequested = 0, Idle = 1, Running = 2 };

inline constexpr double kNothingOutputYet = -100;
inline constexpr double kNoAmplifierLimit = -100;

struct Harmonic {
    int Order = 0;
    double Angle = 0;    // degrees
    double Content = 0;  // percent of the fundamental
};

// The channels of HarmTable: two for a source whose phases share their harmonics, six for one with HarmABC.
enum HarmChannel {
    kHarmU = 0,
    kHarmI = 1,
    kHarmUa = 3,
    kHarmUb,
    kHarmUc,
    kHarmIa,
    kHarmIb,
    kHarmIc,
    kHarmChannels
};
using HarmCells = std::array<std::optional<Harmonic>, 10>;

struct SourceOutput {
    Power_Data OutputParams;   // the set-point; its WaveType is the wave type of the whole library
    Power_Data RevisedOutput;  // the set-point after software correction
    std::array<HarmCells, kHarmChannels> HarmTable{};
    std::array<int, kHarmChannels> HarmCount{};

    std::atomic<RunFlag> OutputState = RunFlag::Idle;
    std::string LastError;

    int OutputPhase = 0;   // the wiring mode of the last output
    bool VOutMode = true;  // three-wire voltages go out as two line voltages
    double RatedVoltage = kNothingOutputYet;
    double RatedCurrent = 0;
    double AmpMaxU = kNoAmplifierLimit;
    double AmpMaxI = kNoAmplifierLimit;
    double RcOutputCurrentRange = 0;  // the largest current of the last coil-mode output
    bool HmcCT1Pass = false;          // the output through the current transformer has settled
};

inline SourceOutput& Output() { return LibraryState<SourceOutput>(); }

}  // namespace qkcom
