// A reading as the log shows it.
#pragma once

#include <string>

#include "foundation/state/power_data.h"

namespace qkcom {

// "220.000,220.000,220.000,5.00000,5.00000,5.00000"
std::string VoltsAndAmpsText(const Power_Data& reading);

// The same with the coil channel's voltages.
std::string CoilVoltsAndAmpsText(const Power_Data& reading);

// VoltsAndAmpsText, then the three U-to-I angles and the angles of Ub and Uc.
std::string ReadingText(const Power_Data& reading);

}  // namespace qkcom
