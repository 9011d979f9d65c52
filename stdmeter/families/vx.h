// The VX6422 and VX6424A. A reply has a fixed length, holds an ETX, and gives its values as decimal text:
//
//     STX  length  00  command  37  data  check  ETX
//     02     08    00    53     37   03    65    03       the 160 V range
#pragma once

#include "stdmeter/families/driver.h"

namespace qkcom {

Reader ReadStdMeter_VX6422;

// 13 values for the VX6422, 11 for the VX6424A.
Decoder DecodeStdMeter_VX6422;
Decoder DecodeStdMeter_VX6424A;

// False when the meter does not take a new wiring mode or the current tap.
RangeSetter SetStdMeterRange_VX6422;
RangeSetter SetStdMeterRange_VX6424A;

}  // namespace qkcom
