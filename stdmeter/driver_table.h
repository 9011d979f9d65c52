// Which family serves which canonical model. The QN family serves every model that has no row.
#pragma once

#include <string_view>

#include "stdmeter/families/driver.h"

namespace qkcom {

// The ways to a meter that do not know every family. Where a row is not known, the QN family stands in for
// it.
enum Route : unsigned {
    kMainRoute = 0,                // ReadStdMeter and SetStdMeterRange, which know every row
    kRecordRead = 1U << 0,         // the reader of ReadStdMeterTo
    kMonitorList = 1U << 1,        // the decoder of StdMeter_Read
    kRealList = 1U << 2,           // ... of StdMeter_Read_Real
    kDirectList = 1U << 3,         // ... of StdMeter_Read_Direct
    kIndependentList = 1U << 4,    // ... of StdMeter_Read_Independent
    kVoltCurList = 1U << 5,        // ... of ReadVoltCur
    kPlainRangeSetting = 1U << 6,  // the range setter of SetStdMeterPara
};

struct Driver {
    Reader* read;
    Decoder* decode;
    RangeSetter* set_range;
};

const Driver& DriverFor(std::string_view model, Route route);

// DriverFor's range setter, or NoRangesToSet without a meter and, on the main route, for any panel meter of
// the 194 series that has no row.
RangeSetter* RangeSetterFor(std::string_view model, Route route);

}  // namespace qkcom
