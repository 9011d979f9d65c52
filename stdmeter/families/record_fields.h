// Steps that the readers of several families share when they fill a record.
#pragma once

#include <string_view>

#include "foundation/state/output_state.h"
#include "foundation/text/angles.h"
#include "foundation/text/numbers.h"

namespace qkcom {

// The value as a mask such as "0.00" shows it.
inline double RoundedAs(std::string_view mask, double value) {
    return TextToFloatDef(FormatFloat(mask, value), 0);
}

// For a meter that does not report the angles between its voltages.
inline void CopySetVoltageAngles(Power_Data& record) {
    record.AngUb = Output().OutputParams.AngUb;
    record.AngUc = Output().OutputParams.AngUc;
}

inline void NormalizeAngles(Power_Data& record) {
    for (double* angle : {&record.PhiA, &record.PhiB, &record.PhiC, &record.AngUb, &record.AngUc}) {
        *angle = NormalizeAngle360(*angle);
    }
}

}  // namespace qkcom
