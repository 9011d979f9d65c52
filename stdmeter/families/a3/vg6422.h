// The VG6422, its variant VG6422-N, and the QK8672. They speak the frames of frames/measurement.h and
// frames/settings.h.
#pragma once

#include "foundation/state/library_state.h"
#include "stdmeter/families/driver.h"

namespace qkcom {

struct Vg6422Line {
    int VG6422Baud = 9600;  // the port is switched to it before an exchange
};

inline Vg6422Line& Vg6422() { return LibraryState<Vg6422Line>(); }

// A read into a record asks for, or keeps, only the amplitudes and the angles.
Reader ReadStdMeter_VG6422;
Reader ReadStdMeter_QK8672;

// 16 and 28 values. Those of a segment that the reply lacks are left out.
Decoder DecodeStdMeter_VG6422;
Decoder DecodeStdMeter_QK8672;

RangeSetter SetStdMeterRange_VG6422;
RangeSetter SetStdMeterRange_QK8672;

}  // namespace qkcom
