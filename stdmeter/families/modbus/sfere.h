// The SFERE current meter: Modbus slave 2, with a mantissa and an exponent in two input registers.
//
//     02 04 00 00 00 02 crc
//     02 04 04  30 39  00 04  crc       12345 / (10^4 / 10) = 12.345 A
#pragma once

#include "stdmeter/families/driver.h"

namespace qkcom {

// The reply is the whole frame.
Reader ReadStdMeter_SFERE;

// The current alone.
Decoder DecodeStdMeter_SFERE;

}  // namespace qkcom
