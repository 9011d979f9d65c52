// The range ("gear") record of the standard meter on one port. A range is its full-scale value in volts or
// amperes, never a device code. It outlives the closing of its port, as the meter's ranges do.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/state/power_data.h"
#include "foundation/text/text.h"

namespace qkcom {

using TdbArray = std::vector<double>;

// A range or a phase type that has been neither read nor set.
inline constexpr int kUnknownGear = -10000;

// The ranges of each phase, and the single ones for a meter that has one range for all phases.
struct Gears {
    double Ua, Ub, Uc, Ia, Ib, Ic, U, I;

    static constexpr Gears All(double range) {
        return {range, range, range, range, range, range, range, range};
    }

    double& PhaseU(int phase) { return OfPhase(phase, Ua, Ub, Uc); }
    double& PhaseI(int phase) { return OfPhase(phase, Ia, Ib, Ic); }
    double PhaseU(int phase) const { return OfPhase(phase, Ua, Ub, Uc); }
    double PhaseI(int phase) const { return OfPhase(phase, Ia, Ib, Ic); }
    double LargestU() const { return std::max({Ua, Ub, Uc}); }
    double LargestI() const { return std::max({Ia, Ib, Ic}); }
};

// The voltage ranges of one with the current ranges of another: how the coil channel goes with the currents.
constexpr Gears Combined(const Gears& volts, const Gears& amperes) {
    return {volts.Ua, volts.Ub, volts.Uc, amperes.Ia, amperes.Ib, amperes.Ic, volts.U, amperes.I};
}

// For the log: Ua, Ub, Uc, Ia, Ib and Ic, joined by ",".
inline std::string PhaseGearsText(const Gears& gears) {
    return Cat(gears.Ua, ',', gears.Ub, ',', gears.Uc, ',', gears.Ia, ',', gears.Ib, ',', gears.Ic);
}

// A range that must grow is set before the output, one that may shrink once the output has settled.
struct TGearInfo {
    Gears Dest = Gears::All(kUnknownGear);  // what the next output needs
    Gears Last = Gears::All(kUnknownGear);  // what the meter is in
    Gears Before = Gears::All(kUnknownGear);
    Gears After = Gears::All(kUnknownGear);

    // Wiring modes: of the coming output, now in the meter, to go with each setting, and to be left in.
    int PhaseType = kUnknownGear;
    int LastPhaseType = kUnknownGear;
    int PhaseTypeBefore = 0;
    int PhaseTypeAfter = 0;
    int PhaseTypeFinal = 0;

    // The mode that an output last sent. LastPhaseType lags behind it after the final ranges and after the
    // return to three-wire.
    int SentPhaseType = kUnknownGear;

    // Which changes are due.
    bool IfBeforeU = true, IfBeforeI = true, IfBefore = true;
    bool IfAfterU = true, IfAfterI = true, IfAfter = true;
    bool IfChangeCurrentPort = false;

    // Of the model: its measuring elements, its current terminals as a range table, and its "M" spelling.
    int PhaseNum = 0;
    std::string CurrentPort;
    bool MModel = false;

    // The targets of the coming output.
    TdbArray DestIList, DestUList;

    // The coil channel of the QK8244, which has voltage ranges only.
    Gears RcDest{}, RcLast{}, RcBefore{}, RcAfter{};
    bool RcIfBeforeU = false, RcIfBefore = false;
    bool RcIfAfterU = false, RcIfAfter = false;
};

}  // namespace qkcom
