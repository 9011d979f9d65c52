// Asking the meters that can tell their ranges. Each function stores what its meter reports in the Last group
// of the entry's range record, and in LastPhaseType where the wiring mode is part of the report.
#pragma once

#include "foundation/serial/port_registry.h"

namespace qkcom {

// The values of ReadMode8622b.
inline constexpr int kReportByFrame = 0;
inline constexpr int kReportByText = 1;

// By text command; by binary frame from the first failure of that on.
void AskQk8622bRanges(TSerialPort& meter);

void AskQk8672Ranges(TSerialPort& meter);
void AskK2008Ranges(TSerialPort& meter);
void AskQnRanges(TSerialPort& meter);

// The range that a QN meter of the model in use reports with this character; unknown for any other.
double QnVoltageRange(char code);
double QnCurrentRange(char code);

// The coil ranges go into RcLast.
void AskQk8244Ranges(TGearInfo& gear);

}  // namespace qkcom
