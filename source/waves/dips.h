// Timed dips and interruptions of the voltages, by the source itself or by the interruption board on its
// line. A sequence of 1, 2, 3 and 4 s, ten times to 50 %, as the block at 0130h:
//
//     00000064 000000C8 0000012C 00000190  000A   1388   0008 0007
//     T1       T2       T3       T4        count  level  options
//
// A value above its cap becomes the cap. With any other that does not fit its field, or is not finite, a
// write is false and neither sends nor changes anything.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "source/source_call.h"

namespace qkcom {

struct DipSequence {
    std::array<double, 4> Times{};  // T1 to T4, seconds
    double Level = 0;               // percent
    int Count = 0;
};

// The last one that the host gave, for the next output and for the board.
inline DipSequence& VFallParams() { return LibraryState<DipSequence>(); }

// Sets VFallParams up for the set-point that follows.
bool Source_SendVoltDip(const SourceCall& call);

// The newer sources take one or three further levels.
struct DipOptions {
    int Option1;
    int Option2;
    std::vector<double> MoreLevels{};
};

// Starts a sequence at once. `wave_type` is what the wave type becomes, whether or not the source answers.
bool StartDipSequence(const SourceCall& call, const DipSequence& sequence, const DipOptions& options,
                      std::optional<int> wave_type = {});

struct InstantDip {
    double Time1, Time2;  // tenths of a 50 Hz cycle
    double Value1, Value2;
    int N;
};

// The newer sources take a `tail` of two bytes.
bool StartInstantDip(const SourceCall& call, const InstantDip& dip, const Bytes& tail);

// One of the source's two dip counters; nothing when it cannot be read.
std::optional<int> ReadDipTimes(const PortHandle& source, int which);

// Starts the board on T2, T4 and the count of VFallParams. That takes the dip from the next output.
bool VBreak_SendParams(const PortHandle& line);
bool VBreak_StopCmd(const PortHandle& line);

// The board counts in decimal digits of four bits each; nothing for a failed read or another digit.
std::optional<int> VBreak_ReadReg(const PortHandle& line);

}  // namespace qkcom
