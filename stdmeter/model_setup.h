// Setting the library up for a standard meter: its canonical name, its port, and its flags and timings.
#pragma once

#include <string_view>

#include "foundation/serial/port_registry.h"

namespace qkcom {

// Makes a host's model text the main meter's: StdMeterModel is its canonical name afterwards. "QK8622,5,6"
// also opens the meter on COM5 and the error-unit bus on COM6; without a comma an empty meter slot takes the
// source's port. May wait.
void StdMeter_SetupModel(std::string_view model_text);

// The same for one meter slot, with everything kept in its entry. False when the port does not open.
bool StdMeter_InitPort(TSerialPort*& slot, std::string_view model_text, int port_no);

}  // namespace qkcom
