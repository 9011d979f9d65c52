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
    // What the lamp last answered to, and on which line: a state that is only recorded may not have reached
    // it (a lost frame, or a line where it cannot hear).
    Lamp Heard = Lamp::Unset;
    const TSerialPort* HeardOn = nullptr;
};

inline LampState& RunLamp() { return LibraryState<LampState>(); }

// Switches the lamp and records the state.
void SetRunState(Lamp state);

// True when the lamp has answered to this state on its present line, and nothing has changed it since.
bool LampShows(Lamp state);

// Writes the state to ParaState.ini.
void MirrorRunState();

}  // namespace qkcom
