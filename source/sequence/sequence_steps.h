// The steps that the ordinary output sequences and the coil sequence have in common.
#pragma once

#include "source/correction/stability.h"
#include "source/set_point.h"
#include "source/source_call.h"

namespace qkcom {

// What the meter will see, in amperes and volts: three values each, or one for a meter of one element.
struct Targets {
    TdbArray currents, volts;
};

// Three currents. A single percentage goes to the phases of `element`.
TdbArray CurrentTargets(const TdbArray& percents, std::string_view element);
Targets TargetsFor(const TSerialPort& meter, const OutputRequest& request, std::string_view element);

// Learns the ranges that the meter in `slot` is in, and decides those for before and after the output.
void DecideRanges(int slot, int wiring, const Targets& targets);

// With wave type 5, hands the source its dip. False when the source has not taken it.
bool ArmDip(const SourceCall& call);

// The request as the source must deliver it to the current transformers.
OutputRequest ThroughTransformers(OutputRequest request);

// Computes and writes the set-point and gives the output two seconds. The second goes by the software
// correction, if that is on. After a switch-off they leave OutputParams alone.
bool WritePlainOutput(const SourceCall& call, const OutputRequest& request);
bool WriteOutput(const SourceCall& call, const OutputRequest& request);

// The software correction is on, and the output a sine.
bool UsesSoftwareTables();

// For the waits after an output.
Grades OutputGrades();

}  // namespace qkcom
