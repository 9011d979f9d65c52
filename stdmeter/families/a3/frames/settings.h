// The setting frames that the VG6422, QK8672 and QK8622B have in common. None of them is answered. This one
// sets 240 V, in hundredths, on all three phases:
//
//     A3 01 0C  C1 01  02 40 00  02 40 00  02 40 00  88
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/serial/port_handle.h"

namespace qkcom::a3 {

// A value of the host's as one byte of a frame, in hex. Throws unless it lies within -128 to 255.
std::string ValueByte(int value);

// It goes before a range setting.
std::string LeadInFrame();

std::string WiringFrame(std::string_view code);

// The two values of each of the three pulse outputs. Throws for a value that is no byte.
std::string ChannelFrame(const std::array<int, 3>& first, const std::array<int, 3>& second);

// How a wiring mode is set on the QK8672 and the QK8622B.
struct Wiring {
    std::string_view code;        // as StdMeterWiringCode keeps it
    std::string_view frame_code;  // as it is sent
    bool reactive_pulses;
};

// For the modes up to 6, in which the models agree. Any mode they do not know is four-wire active.
Wiring CommonWiring(int mode);

// The channel frame that goes with a wiring mode.
std::string ChannelFrame(const Wiring& wiring);

// Six digits: the range in hundredths of a volt.
std::string VoltageCode(double volts);

// The current with the room that a synthesised wave needs.
double CurrentForWave(double amperes);

// Nothing tells whether a setting has arrived, so it is written twice, each time followed by its pause in
// seconds. False when the port refuses it.
bool SendTwice(const PortHandle& port, std::string_view frames, double first_pause, double second_pause);

}  // namespace qkcom::a3
