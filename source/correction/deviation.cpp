// A set-point is in hundredths of a volt and of an ampere, a reading in volts and amperes.
#include "source/correction/deviation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/files/debug_log.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/text/angles.h"
#include "source/set_point.h"
#include "stdmeter/constants.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

// In hundredths like the set-point: 30 V, 1 A and 0.01 A.
constexpr double kSmallVoltage = 3000;
constexpr double kSmallCurrent = 100;
constexpr double kTinyCurrent = 1;

using Figures = std::array<double, 3>;

// A set value of 22000 read as 221 V gives |22100 - 22000| * 100 / 22000 = 0.45. `set` must not be
// zero, which the callers test first.
double Deviation(double set, double measured) { return std::abs((measured * 100 - set) * 100 / set); }

// A deviation equal to the limit still passes.
bool Exceeds(double set, double measured, double limit) {
    return set > 0 && Deviation(set, measured) > limit;
}

// `widening` multiplies the limit of a small set value.
bool AnyVoltageExceeds(double limit, double widening) {
    // With a limit of 5 and a widening of 4, a phase set to 2000 (20 V) may be off by 20 %, one
    // set to 22000 by 5 %.
    return std::ranges::any_of(kPhases, [&](int phase) {
        const double set = Output().OutputParams.U(phase);
        return VoltageExceeds(set, Meter().MeasuredData.U(phase),
                              set <= kSmallVoltage ? widening * limit : limit);
    });
}

// MeasuredData goes in as it stands, since CurrentExceeds divides ReviseScale out.
bool AnyCurrentExceeds(double limit, double widening) {
    return std::ranges::any_of(kPhases, [&](int phase) {
        const double set = Output().OutputParams.I(phase);
        return CurrentExceeds(set, Meter().MeasuredData.I(phase),
                              set <= kSmallCurrent ? widening * limit : limit);
    });
}

// The deviation is divided by this, so a weight below 1 makes it count for more. An error of 1 %
// becomes 1.67 at 220 V and 0.25 at 10 V.
double VoltageWeight(double set) {
    if (set > 12000) return 0.6;
    if (set > 6000) return 1;
    return set >= 2000 ? 2 : 4;
}

// The bounds are hundredths of an ampere. An error of 2 % at 0.02 A, a set value of 2, is divided
// by 16 and counts as 0.125.
double CurrentWeight(double set) {
    if (set > 30) return 1;
    if (set >= 3) return 4;
    if (set >= 1.5) return 16;
    return set >= kTinyCurrent ? 50 : 200;
}

// In low-current mode the meter shows a small current ten or a hundred times too large.
double TrueCurrent(const Power_Data& set_point, const Power_Data& reading, int phase) {
    // When the phases share one range, the largest set current decides the scale for all three;
    // otherwise each phase goes by its own.
    const double set = Meter().StdMeterPerPhaseRange ? set_point.I(phase)
                                                     : std::max({set_point.Ia, set_point.Ib, set_point.Ic});
    return reading.I(phase) / LowCurrentScale(set / 100);
}

// With nothing set there is no percentage, and any stray reading has to count as large.
double StrayFigure(double set, double measured) { return std::abs(measured * 100 - set) * 100; }

// A stray reading on an unset phase gives 0 here. It counts only when nothing at all is set and
// StrayFigure takes the place of this function.
double VoltageFigure(double set, double measured) {
    return IsSet(set) ? Deviation(set, measured) / VoltageWeight(set) : 0;
}

// No weight excuses a current that is missing or doubled.
double CurrentFigure(double set, double measured) {
    if (!IsSet(set)) return 0;
    const double deviation = Deviation(set, measured);
    // Rounded to hundredths of a percent, a deviation from 100 % up stays unweighted. A missing
    // current of 0.005 A thus counts as 100, where a weight of 200 would leave 0.5.
    return RoundEven(deviation * 100) < 10000 ? deviation / CurrentWeight(set) : deviation;
}

// An angle counts only in a phase with a set current, and at a tenth below 0.01 A.
double AngleFigure(const Power_Data& set_point, const Power_Data& reading, int phase) {
    if (!IsSet(set_point.I(phase))) return 0;
    const double figure = std::abs(AngleToPercent(reading.Phi(phase) - set_point.Phi(phase)));
    return set_point.I(phase) < kTinyCurrent ? figure / 10 : figure;
}

Figures OfEachPhase(const auto& value) { return {value(0), value(1), value(2)}; }

// The caller decides `nothing_set`, because GetMeasureDiff judges it by voltages and currents and
// GetMeasureDiff_RC by the currents.
Figures CurrentFigures(const Power_Data& set_point, const Power_Data& reading, bool nothing_set) {
    return OfEachPhase([&](int phase) {
        return (nothing_set ? StrayFigure : CurrentFigure)(set_point.I(phase),
                                                           TrueCurrent(set_point, reading, phase));
    });
}

double Largest(const std::same_as<Figures> auto&... figures) {
    return std::max({std::ranges::max(figures)...});
}

// "measUa:220.0000,measUb:220.0000,measUc:220.0000,"
std::string Labelled(std::string_view head, std::string_view letters, std::string_view tail,
                     const Figures& values, std::string_view mask = "0.0000") {
    std::string text;
    for (const int phase : kPhases) {
        text += Cat(head, letters[phase], tail, ':', FormatFloat(mask, values[phase]), ',');
    }
    return text;
}

std::string MeasuredText(const Figures& volts, const Power_Data& reading) {
    return Labelled("measU", "abc", "", volts) +
           Labelled("measI", "abc", "", {reading.Ia, reading.Ib, reading.Ic});
}

std::string ErrorsText(const Figures& voltages, const Figures& currents) {
    return Labelled("U", "abc", "Err", voltages) + Labelled("I", "abc", "Err", currents);
}

}  // namespace

bool VoltageExceeds(double set, double measured, double limit) { return Exceeds(set, measured, limit); }

bool CurrentExceeds(double set, double measured, double limit) {
    // The reading must still have ReviseScale in it: at a scale of 10, a reading of 50 stands for
    // 5 A.
    return Exceeds(set, measured / Meter().ReviseScale, limit);
}

int CheckOutputUI(double limit) {
    // The bits are joined, so 3 means that both a voltage and a current deviate.
    return (AnyVoltageExceeds(limit, 1) ? kVoltageDeviates : 0) | CheckOutputUI_RC(limit);
}

int CheckOutputUI_RC(double limit) { return AnyCurrentExceeds(limit, 1) ? kCurrentDeviates : 0; }

bool OutputOutOfTolerance(double limit) { return AnyVoltageExceeds(limit, 4) || AnyCurrentExceeds(limit, 4); }

double GetMeasureDiff(const Power_Data& set_point, const Power_Data& reading) {
    // One answer for the whole set-point picks the figure for each channel. With nothing set, a
    // stray 0.02 A counts as |2 - 0| * 100 = 200.
    const bool nothing_set = SetsNothing(set_point);
    const Figures voltages = OfEachPhase([&](int phase) {
        return (nothing_set ? StrayFigure : VoltageFigure)(set_point.U(phase), reading.U(phase));
    });
    const Figures currents = CurrentFigures(set_point, reading, nothing_set);
    const Figures angles = OfEachPhase([&](int phase) { return AngleFigure(set_point, reading, phase); });
    const double largest = Largest(voltages, currents, angles);

    // A zero output is measured but not logged.
    if (!nothing_set) {
        DebugLog("getmeasurediff",
                 Cat(MeasuredText({reading.Ua, reading.Ub, reading.Uc}, reading),
                     Labelled("measAng", "ABC", "", {reading.PhiA, reading.PhiB, reading.PhiC}, "0.00"),
                     ErrorsText(voltages, currents), Labelled("ang", "ABC", "Err", angles),
                     ",Errmax:", FormatFloat("0.0000", largest)));
    }
    return largest;
}

double GetMeasureDiff_RC(const Power_Data& set_point, const Power_Data& reading) {
    // The currents alone decide, since the expected coil voltages follow from them.
    const bool nothing_set = HasNoCurrent(set_point);
    const Figures voltages = OfEachPhase([&](int phase) {
        // The expected voltage is in hundredths of a volt, as the set current is in hundredths of
        // an ampere. A set current of 500 with RCoilParaC 1 and RCoilParaB 10 gives 50, or 0.5 V,
        // which VoltageWeight then treats as a small voltage.
        const double expected = set_point.I(phase) * Options().RCoilParaC / Options().RCoilParaB;
        return (nothing_set ? StrayFigure : VoltageFigure)(expected, reading.U2(phase));
    });
    const Figures currents = CurrentFigures(set_point, reading, nothing_set);
    const double largest = Largest(voltages, currents);

    if (!nothing_set) {
        DebugLog("getmeasurediff_RC",
                 Cat(MeasuredText({reading.U2a, reading.U2b, reading.U2c}, reading),
                     ErrorsText(voltages, currents), "Errmax:", FormatFloat("0.0000", largest)));
    }
    return largest;
}

}  // namespace qkcom
