// The VLW 722.6, MTE-K2006 and MTE-K2008, which share one ASCII command set. A reply has a line for each
// item asked, and the library keeps it with "," for each CR:
//
//     "?2;?1;?9" CR                       "EA" ... Ua, Ub, Uc ... Ia, Ib, Ic ... three angles
//     "MAN;U3,3,3;I8,8,8;P4;F1" CR        ranges and wiring; the answer is not read
#pragma once

#include <string_view>

#include "stdmeter/families/driver.h"

namespace qkcom {

// For a record it asks a short query, whose reply the decoder does not take.
Reader ReadStdMeter_VLW_MTE;

// 16 values, the first nine in the standard order.
Decoder DecodeStdMeter_VLW_MTE;

RangeSetter SetStdMeterRange_VLW_MTE;

enum class StallKind { Voltage, Current };

// A range code of the MTE-K2008 in volts or amperes; the widest range for a code that it does not have.
double StallCodeToRange(std::string_view code, StallKind kind);

}  // namespace qkcom
