// The VD meters: the three-phase VD-6222B, VD-6222D and VD-3622, and the single-phase VD-6222C. A reading is
// one block of holding registers from 0 on; a 32-bit value has its low word first:
//
//     37 03 00 00 00 38 crc
//     37 03 70  91 C0 00 21 ... crc       Ua = 002191C0h = 220.0000 V
//
// They report currents and powers relative to their current range, CTRate.
#pragma once

#include <string>

#include "stdmeter/families/driver.h"
#include "stdmeter/families/modbus/register_block.h"

namespace qkcom {

// 1 for three-wire. The range setters leave it at 0, and the output sets it once it has corrected the source.
inline constexpr int kVdWiringRegister = 0x0400;

Reader ReadStdMeter_VD6222;
Reader ReadStdMeter_VD6222C;
Reader ReadStdMeter_VD3622;

// 24 values that end in the range codes; the VD-6222C fills only those of its one phase.
Decoder DecodeStdMeter_VD6222;
Decoder DecodeStdMeter_VD6222C;
// The 28 standard values.
Decoder DecodeStdMeter_VD3622;

// They set CTRate. The first two go on past a register that is refused, but are true only when the meter
// took every one, and change CTRate only when it took the registers of its current range. The VD-3622 is
// sent nothing.
RangeSetter SetStdMeterRange_VD6222;
RangeSetter SetStdMeterRange_VD6222C;
RangeSetter SetStdMeterRange_VD3622;

// The values of the wiring register and of the reactive-energy register, such as "0001,0000".
std::string VD6222_WiringCode(int wiring);

// The range, in amperes, that the VD-6222 variant in use has for a current.
double VD6222_CurrentRange(double amperes);

// Up to three tries, with 0.1 s after each failure.
bool WriteVdRegister(const PortHandle& port, int register_no, int value);

}  // namespace qkcom
