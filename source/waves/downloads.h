// What an output sends to the source ahead of its set-point, by wave type. Each is false when the source's
// port is not open, a write fails, or a value does not fit its field.
#pragma once

#include <string>

#include "foundation/serial/port_handle.h"

namespace qkcom {

// HarmTable; false as well when it is empty.
bool Source_SendHarmonics();

// One period of each channel, computed from the list of SetHarmValue, which it uses up. `angle_text` holds
// the angles of Ub and Uc, `phi_text` the three U-to-I angles. Takes more than eight seconds.
bool Source_SendSynthWave(const std::string& angle_text, const std::string& phi_text, int phase_seq);

// The dip of Set_VoltPara.
bool Source_SendVoltDip(const PortHandle& source);

// The pattern of SetDynamicLoad; false as well under another wave type.
bool Source_SendDynamicLoad();

}  // namespace qkcom
