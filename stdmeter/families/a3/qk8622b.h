// The QK8622B and its relatives. It speaks the frames of frames/measurement.h and frames/settings.h, and
// takes a range for each phase, as frames or as a text command:
//
//     SET:APP=0,1,1;STALL=1,240,240,240,1,5,5,5;PULSEOUT=0,0,0,0,0;PULSEOUT=1,0,0,0,0;PULSEOUT=2,0,0,0,0;
#pragma once

#include "foundation/state/gear_info.h"
#include "stdmeter/families/driver.h"

namespace qkcom {

// A read into a record keeps the amplitudes, the angles and the powers.
Reader ReadStdMeter_QK8622B;

// 28 values. Those of a segment that the reply lacks are empty.
Decoder DecodeStdMeter_QK8622B;

// Neither can send a current as frames when SourceIMax lies between 120 and 150 A: no meter of this kind is
// built for such a bench. A current of 0 leaves the current range as it is, but not per phase.
RangeSetter SetStdMeterRange_QK8622B;
bool SetStdMeterRangePerPhase_QK8622B(const PortHandle& port, int wiring, const Gears& ranges);

// The ranges into which those two put the meter for these values: the single ones and those of the phases.
Gears QK8622B_RangesFor(const Gears& values);

// Tells the meter which kind of wave it is to measure. It does not answer.
enum class WaveKind { Sine, Distorted };
void SetWaveKind_QK8622B(const PortHandle& port, WaveKind kind);

// The wiring mode that a meter with 1 or 3 elements means by its value of PHASEMODE.
int WiringOfPhaseMode(int phase_mode, int elements);

// A one-element meter is either active or reactive.
constexpr int WiringForElements(int wiring, int elements) {
    return elements != 1 ? wiring : wiring == 1 ? 0 : 7;
}

}  // namespace qkcom
