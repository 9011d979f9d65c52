/*
 * Judges from the latest readings whether an output has stopped moving. Classify gathers the last
 * `window` values of each quantity, turns their standard deviation into a percentage and compares
 * all the figures with two grades. The GetStableLevel functions differ only in the quantities and
 * the set-point they hand to it. Readings must come oldest first, because the last one is the
 * reference for both values and angles.
 */
#include "source/correction/stability.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/files/debug_log.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/angles.h"
#include "foundation/text/value_list.h"
#include "source/set_point.h"

namespace qkcom {
namespace {

using Values = std::vector<double>;

std::string ValuesText(const Values& values) {
    ValueList list;
    for (const double value : values) list.Add("0.00000", value);
    return list.Terminated();
}

// The mean and the sum of squares are kept beside the result for the log in CheckedFigure.
struct Spread {
    double mean = 0;
    double squares = 0;
    double deviation = 0;  // no number for a single value
};

Spread SpreadOf(const Values& values) {
    const auto count = static_cast<double>(values.size());
    Spread spread;
    for (const double value : values) spread.mean += value;
    spread.mean /= count;
    for (const double value : values) spread.squares += (value - spread.mean) * (value - spread.mean);
    // Dividing by count - 1 gives the sample deviation: 1, 2 and 3 have squares of 2 and a
    // deviation of 1. A single value gives 0 / 0, which CheckedFigure replaces.
    spread.deviation = std::sqrt(spread.squares / (count - 1));
    return spread;
}

// Fewer than two values, or a figure that is not finite, yield kNoFluctuationFigure and are passed
// to the log at any level.
double CheckedFigure(double figure, const Values& values, const Spread& spread, std::string_view error_tag) {
    const bool exists = values.size() > 1 && std::isfinite(figure);
    const double result = exists ? figure : kNoFluctuationFigure;
    if (!exists || LogsLevel(3)) {
        DebugLog(exists ? "calculateBP" : error_tag,
                 Cat(ValuesText(values), ";avg:", spread.mean, ",sum:", spread.squares,
                     ",bp:", spread.deviation, ",result:", result));
    }
    return result;
}

// Fluctuation knows an angle by its `voltage` not being null, so an angle needs both pointers.
struct Quantity {
    std::string_view label;
    double Power_Data::*field;
    double Power_Data::*voltage = nullptr;  // the two that an angle lies between
    double Power_Data::*current = nullptr;
};

constexpr std::array<Quantity, 9> kQuantities{{
    {"Ua", &Power_Data::Ua},
    {"Ub", &Power_Data::Ub},
    {"Uc", &Power_Data::Uc},
    {"Ia", &Power_Data::Ia},
    {"Ib", &Power_Data::Ib},
    {"Ic", &Power_Data::Ic},
    {"AngA", &Power_Data::PhiA, &Power_Data::Ua, &Power_Data::Ia},
    {"Angb", &Power_Data::PhiB, &Power_Data::Ub, &Power_Data::Ib},
    {"Angc", &Power_Data::PhiC, &Power_Data::Uc, &Power_Data::Ic},
}};
// Cut out by position, so the currents must stay at places 3 to 5 of the table.
constexpr auto kCurrents = std::span{kQuantities}.subspan(3, 3);

// Small currents and distorted waves are read with more noise.
double Leniency(const Power_Data& newest, const Power_Data& set) {
    // The smallest current of the newest reading decides for all quantities. Below 0.1 A a figure
    // counts a tenth, and with a wave that is no sine a twentieth.
    const double scale = std::min({newest.Ia, newest.Ib, newest.Ic}) < 0.1 ? 0.1 : 1.0;
    return set.WaveType != kSineWave ? scale * 0.5 : scale;
}

double Fluctuation(const Quantity& quantity, const Values& window, const Power_Data& set, double leniency) {
    // An unset quantity scores 0 and so does not hold the level back. Leniency is not applied to
    // angles.
    if (!quantity.voltage) return IsSet(set.*quantity.field) ? CalcStability(window) * leniency : 0;
    return set.*quantity.voltage > 0 && IsSet(set.*quantity.current) ? CalcAngleStability(window) : 0;
}

// A figure equal to a grade passes. With grades of 0.02 and 0.05, figures of 0.01 and 0.03 give
// Settled, and a single 0.06 makes the whole Unstable.
StableLevel LevelOf(const Values& figures, Grades grades) {
    const auto all_within = [&](double grade) {
        return std::ranges::all_of(figures, [&](double figure) { return figure <= grade; });
    };
    if (all_within(grades.tight)) return StableLevel::Stable;
    return all_within(grades.loose) ? StableLevel::Settled : StableLevel::Unstable;
}

StableLevel Classify(std::span<const Quantity> quantities, std::span<const Power_Data> readings, int window,
                     Grades grades, const Power_Data& set) {
    window = std::max(window, 1);
    // This has to come before last(window), which needs at least that many readings.
    if (std::ssize(readings) < window) return StableLevel::Unstable;

    Values figures;
    std::vector<std::string> lists;
    for (const Quantity& quantity : quantities) {
        Values values;
        for (const Power_Data& reading : readings.last(window)) values.push_back(reading.*quantity.field);
        figures.push_back(Fluctuation(quantity, values, set, Leniency(readings.back(), set)));
        if (LogsLevel(2)) lists.push_back(Cat(quantity.label, ':', ValuesText(values)));
    }
    const StableLevel level = LevelOf(figures, grades);
    // The tag ends in the index of the newest reading, counted from 0.
    DebugLogAt(2, Cat("StableLevel_BP:Ua_Ub_Uc_Ia_Ib_Ic_Gra_Grb_Grc", readings.size() - 1),
               Cat(static_cast<int>(level), ":Bp:", ValuesText(figures), "OrginalData:", Join(lists, " ")));
    return level;
}

}  // namespace

double CalcStability(std::span<const double> window) {
    // The order matters to the logged list, not to the spread.
    const Values newest_first(window.rbegin(), window.rend());
    const Spread spread = SpreadOf(newest_first);
    const auto shows = [](double value) { return !RoundsToZero(value, 100000); };
    // The newest value is the base of the percentage, and the mean stands in when it rounds to
    // zero. If both do, the figure is 0 and nothing is divided. For 99, 100 and 101 the deviation
    // is 1 and the figure 100 * 1 / 101 = 0.99.
    const double base = !window.empty() && shows(window.back()) ? window.back() : spread.mean;
    const double figure = shows(base) ? 100 * spread.deviation / base : 0;
    return CheckedFigure(figure, newest_first, spread, "calculateBP_Err");
}

double CalcAngleStability(std::span<const double> window) {
    Values offsets;
    // Offsets from the newest angle keep the turn through zero from looking like a jump: 359.9 and
    // 0.1 lie 0.2 apart, not 359.8.
    for (const double angle : window) offsets.push_back(NormalizeAngle180(angle - window.back()));
    const Spread spread = SpreadOf(offsets);
    // A full turn is 100 %, so a deviation of 0.36 degrees gives 0.1.
    return CheckedFigure(spread.deviation * 100 / 360, offsets, spread, "calculateAngBP_Err");
}

StableLevel GetStableLevel(std::span<const Power_Data> readings, int window, Grades grades) {
    return GetStableLevelOf(readings, window, grades, Output().OutputParams);
}

StableLevel GetStableLevelOf(std::span<const Power_Data> readings, int window, Grades grades,
                             const Power_Data& set_point) {
    return Classify(kQuantities, readings, window, grades, set_point);
}

// Voltages and angles are left out, but Leniency still applies to the currents.
StableLevel GetStableLevelCurrent(std::span<const Power_Data> readings, int window, Grades grades) {
    return Classify(kCurrents, readings, window, grades, Output().OutputParams);
}

}  // namespace qkcom
