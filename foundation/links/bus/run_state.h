// The bench's run lamp, which warns of live terminals. It hangs on the error-unit bus, and not every bench
// has one.
#pragma once

#include <map>

#include "foundation/state/library_state.h"

namespace qkcom {

struct TSerialPort;

enum class Lamp { Unset = 0, OutputOff = 1, OutputOn = 2, Alarm = 3 };

struct LampState {
    Lamp RunState = Lamp::Unset;
    // Its first answer, or its first silence, decides; but only for the line that it was asked on. Before
    // the error units have a port of their own the lamp is asked on the source's, where on a bench of two
    // lines it cannot hear. By port entry, which keeps its line until the library is unloaded.
    std::map<const TSerialPort*, bool> AlarmLedPresent;
};

inline LampState& RunLamp() { return LibraryState<LampState>(); }

// Switches the lamp and records the state.
void SetRunState(Lamp state);

// Writes the state to ParaState.ini.
void MirrorRunState();

}  // namespace qkcom
