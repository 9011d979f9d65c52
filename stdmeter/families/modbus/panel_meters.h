// Panel meters in the place of a standard meter: the multifunction YT194E-9S4 and its 1 A variant, the
// ammeter YT194I, and the voltmeters YT194U and PS194U. They count in steps, which the factors of the voltage
// and current transformer in front of them turn into volts and amperes:
//
//     37 03 00 00 00 03 crc
//     37 03 06  55 F0  56 54  56 B8  crc       220.00, 221.00 and 222.00 V at a factor of 1
//
// Each value of their lists is followed by ",".
#pragma once

#include "stdmeter/families/driver.h"

namespace qkcom {

// Their currents are relative to the range of the set current: a phase that has none reads 0 A.
Reader ReadStdMeter_YT194E;
Reader ReadStdMeter_YT194E1A;
Decoder DecodeStdMeter_YT194E;
Decoder DecodeStdMeter_YT194E1A;

Reader ReadStdMeter_YT194I;
Decoder DecodeStdMeter_YT194I;

// Gives the meter the transformer that the host's rules name for the current. When that fails, readings are
// still scaled for the old one.
RangeSetter SetStdMeterRange_YT194I;

Reader ReadStdMeter_YT194U;
Reader ReadStdMeter_PS194U;
Decoder DecodeStdMeter_YT194U;  // for both

}  // namespace qkcom
