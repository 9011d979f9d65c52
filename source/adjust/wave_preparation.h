// What the source and a QK8622B must be told before an output that is no plain sine.
#pragma once

#include "source/set_point.h"
#include "source/source_call.h"

namespace qkcom {

// The first edition goes by what the source can do. A failure, or a stop, leaves its text in LastError.
bool PrepareWave(const SourceCall& call, const OutputRequest& load);

// The second edition goes by the meter.
bool PrepareWave_New(const SourceCall& call, const OutputRequest& load);

// Its part for the QK8622B: downloads the host's harmonics or the dynamic load, or tells the main meter that
// a preset is coming.
bool PrepareWaveForQK8622B(const SourceCall& call);

// Tells a QK8622B, and a second meter beside it, how to measure the present wave type. Nothing for other
// models.
void AnnounceWaveToMeters();

}  // namespace qkcom
