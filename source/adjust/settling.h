// The first half of every closed loop: reading the standard meter until the output is near its set-point and
// has stopped moving. It ends after 20 s at the latest; what an outcome means is the caller's business.
#pragma once

#include "source/source_call.h"

namespace qkcom {

enum class Loop {
    FirstEdition,
    SecondEdition,  // goes by the settings of the meter's port, and takes no notice of a stop
    Coil,           // judges the currents alone
};

enum class Settling {
    Stable,            // MeasuredData is fit to be written back, and the lamp is on
    NothingToCorrect,  // the output is zero
    Stopped,
    MeterDead,    // five reads in a row have failed
    OffTarget,    // still far from the set-point after 10 s
    NeverStable,  // still moving after 15 s, with a wave type 20 s
};

// What a stable reading leads to: a write-back, or nothing more, as after the software tables' passes.
enum class Then { Revise, Accept };

Settling AwaitStableOutput(const SourceCall& call, TSerialPort* meter, Loop loop);

}  // namespace qkcom
