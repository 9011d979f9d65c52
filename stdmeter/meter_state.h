// What the library knows of the standard meter in use.
#pragma once

#include <string>

#include "foundation/state/library_state.h"
#include "foundation/state/power_data.h"

namespace qkcom {

struct MeterState {
    std::string StdMeterModel;     // the canonical name once the model is set up; empty for no meter
    Power_Data MeasuredData;       // the last reading
    std::string LastStdMeterData;  // the last good result list

    // Pulses per kWh.
    double StdConst = 10000;
    double StdHarmConst = 1000000;
    int ReviseScale = 1;  // by how much the meter's currents stand above the true ones in low-current mode

    // Of the model.
    bool HModelFlag = false;
    bool IsVG6422N = false;
    bool IsVd6222D9 = false;
    int Vd6222Variant = 0;
    int OneRangeVolt = 480;
    bool StdMeterPerPhaseRange = false;

    // Tight and loose stability grades: after an output (1, 2) and after a correction step (3, 4).
    double StableGrade1 = 0.05, StableGrade2 = 0.2;
    double StableGrade3 = 0.05, StableGrade4 = 0.2;

    // The codes of the last range setting.
    std::string StdMeterWiringCode;
    std::string StdMeterVoltCode = "None";
    std::string StdMeterCurrCode = "None";
    bool StdMeterSameRange = false;  // keep the present ranges for the next output
};

inline MeterState& Meter() { return LibraryState<MeterState>(); }

}  // namespace qkcom
