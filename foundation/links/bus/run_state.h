// The bench's run lamp, which warns of live terminals. It hangs on the error-unit bus, and not every bench
// has one.
#pragma once

#include <optional>

#include "foundation/state/library_state.h"

namespace qkcom {

enum class Lamp { Unset = 0, OutputOff = 1, OutputOn = 2, Alarm = 3 };

struct LampState {
    Lamp RunState = Lamp::Unset;
    std::optional<bool> AlarmLedPresent;  // its first answer, or its first silence, decides
};

inline LampState& RunLamp() { return LibraryState<LampState>(); }

// Switches the lamp and records the state.
void SetRunState(Lamp state);

// Writes the state to ParaState.ini.
void MirrorRunState();

}  // namespace qkcom
