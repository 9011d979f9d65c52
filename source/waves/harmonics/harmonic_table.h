// The harmonics that the source adds by itself: filling HarmTable, and sending it. A block has ten records
// for a voltage and ten for a current, five bytes each; a free cell is zeros:
//
//     03  4650  017C      order 3, at 180.00 degrees, 3.80 %
#pragma once

#include <array>
#include <span>

#include "foundation/state/output_state.h"
#include "source/source_call.h"

namespace qkcom {

inline constexpr std::array kVoltageChannels{kHarmUa, kHarmUb, kHarmUc};
inline constexpr std::array kCurrentChannels{kHarmIa, kHarmIb, kHarmIc};

// Replaces the harmonic of that order, or takes the first free cell. A full channel stays as it is.
void HarmTable_SetEntry(HarmChannel channel, const Harmonic& harmonic);

// Writes the first cells of a channel and makes that their count. The cells behind them stay.
void HarmTable_Fill(HarmChannel channel, std::span<const Harmonic> harmonics);

// Each voltage channel with its current channel. Both kinds are filled, since the source may not have been
// asked yet which it takes.
void ForEachChannelPair(const auto& fill) {
    fill(kHarmU, kHarmI);
    for (const int phase : kPhases) fill(kVoltageChannels[phase], kCurrentChannels[phase]);
}

// HarmTable_Fill of every channel with the three single harmonics of the set-point.
void HarmTable_FillFromSetPoint();

// Some channel counts a harmonic.
bool HarmTable_Counted();

// The block for all phases, which is zeros while the wave type is the sine, or with HarmABC one per phase.
// Asks the source first which it takes, if nobody has. False when the table is empty, a value does not fit
// its field, or a write fails.
bool Source_SendHarmonics(const SourceCall& call);

}  // namespace qkcom
