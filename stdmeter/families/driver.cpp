/*
 * Divides a value by the shared ReviseScale in low-current mode and returns it unchanged
 * otherwise.
 */
#include "stdmeter/families/driver.h"

#include "foundation/text/text.h"
#include "stdmeter/constants.h"
#include "stdmeter/meter_state.h"

namespace qkcom {

double ApplyReviseScale(double value) { return InLowCurrentMode() ? value / Meter().ReviseScale : value; }

}  // namespace qkcom
