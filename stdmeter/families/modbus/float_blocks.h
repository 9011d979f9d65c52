// The meters whose reading is a block of IEEE singles, each with its lowest byte first: the one built into
// the source (QKSOURCE1.0), the QK6646M behind the source's address, and the QK6436P at an address of its
// own.
//
//     B1 03 22 00 00 52 crc
//     B1 03 A4  00 00 A0 40 ... crc       Ia = 5.0
#pragma once

#include "stdmeter/families/driver.h"

namespace qkcom {

Reader ReadStdMeter_QKSource;
Reader ReadStdMeter_QK6646M;  // also takes StdConst from the meter
Reader ReadStdMeter_QK6436P;

// 44 and 35 values in the order of the block, each followed by ",".
Decoder DecodeStdMeter_QK6646M;
Decoder DecodeStdMeter_QK6436P;

// False, with nothing sent, for a wiring mode outside 0 to 10. The QK6646M chooses its ranges itself.
RangeSetter SetStdMeterRange_QK6646M;
RangeSetter SetStdMeterRange_QK6436P;

}  // namespace qkcom
