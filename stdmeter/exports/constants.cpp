// The exports that tell and set the standard meter's pulse constants.
#include "stdmeter/constants.h"

#include "foundation/exports/boundary.h"
#include "qkcom/stdmeter/std_meter.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"

using namespace qkcom;

double GetStdConst() {
    return Guarded([] {
        DebugLog("GetStdConst", FormatFloat("0.0", Meter().StdConst));
        return Meter().StdConst;
    });
}

double GetStdHarmConst() {
    return Guarded([] {
        DebugLog("GetStdHarmConst", FormatFloat("0.0", Meter().StdHarmConst));
        return Meter().StdHarmConst;
    });
}

void SetStdConst(double constant) {
    Guarded([&] {
        DebugLog("setstdconst", FormatFloat("0.00", constant));
        Meter().StdConst = constant;
    });
}

// The model is set up first because CalcStdConst works from the one in the meter state. It stays
// set up afterwards, and ReviseScale changes too, but the result is only returned and not stored
// in StdConst.
double GetStdConstByModel(double volts, double amperes, const char* model) {
    return Guarded([&] {
        StdMeter_SetupModel(Text(model));
        return CalcStdConst(volts, amperes);
    });
}

// The address is ignored and no state changes.
void SetDMAddr(int32_t /*address*/) {}
