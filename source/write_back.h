// Writing a reading of the standard meter back to the source, which corrects its output by it. 220 V and 5 A
// at 60 degrees on phase A alone, as the block at 003Ah:
//
//     55F0 0000 0000  0000C350 00000000 00000000  1770 0000 0000  2EE0 5DC0
//     Ua   Ub   Uc    Ia       Ib       Ic        U-to-I angles   Ub   Uc
//
// Each is false when a value does not fit its field, and gives up at a switch-off or a pause, after which the
// reading no longer describes the output.
#pragma once

#include "foundation/state/power_data.h"
#include "source/source_call.h"

namespace qkcom {

bool Source_ReviseBack(const SourceCall& call, const Power_Data& reading);

// The same as IEEE singles, for the sources that take them.
bool Source_ReviseBackFloat(const SourceCall& call, const Power_Data& reading);

// For the panel meters, which measure only one or the other.
bool Source_ReviseBackU(const SourceCall& call, const Power_Data& reading);
bool Source_ReviseBackI(const SourceCall& call, const Power_Data& reading);

// The currents of a coil output.
bool Source_ReviseBackRC(const SourceCall& call, const Power_Data& reading);

// The source cannot correct the angles of wave types 2 and 4: makes MeasuredData say that they are right.
void SpareAnglesOf(int wave_type);

}  // namespace qkcom
