/*
 * Picks the smallest range that takes a given voltage or current, from tables chosen by the meter
 * model and the size of the bench. The public functions differ in the tolerance, the model and the
 * fallback they pass to CurrentGear and VoltageGear, which do the search. A value above the table
 * gets its top range, and one that rounds to zero gets kNoGear. Tables must stay in ascending
 * order, because the search stops at the first row that fits.
 */
#include "stdmeter/ranges/range_tables.h"

#include <span>

#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

using Ranges = std::span<const double>;

// Amperes.
constexpr double kQk8622bLow[] = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
// Row for row twice the low table. The two QN tables are related in the same way, which must agree
// with the doubling in QnCurrentRange.
constexpr double kQk8622bHigh[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
constexpr double kQk8244Amperes[] = {0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
constexpr double kQnLow[] = {0.0125, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
constexpr double kQnHigh[] = {0.025, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};

constexpr double kCommonVolts[] = {60, 120, 240, 480};
constexpr double kK2008Volts[] = {65, 130, 260, 520};
constexpr double kVx622Volts[] = {80, 160, 320, 640};
constexpr double kVd6222bVolts[] = {75, 150, 300, 600};

// For a target: 5 A takes the 5 A range, 5.04 A the 10 A range.
constexpr double kExactly = 1;
// For a reading: 5.04 A still counts as taken in the 5 A range, which reaches to 5.05 A.
constexpr double kOnePercentOver = 1.01;

// Empty for a model whose ranges are left to its setter. A bench of 150 A or more has the meters of 200 A.
Ranges CurrentRanges(bool like_qn) {
    // The two models named here come before `like_qn`, whose meaning each caller sets.
    const std::string& model = Meter().StdMeterModel;
    const bool high = SourceLink().SourceIMax >= kHighCurrentBench;
    if (model == "QK8622B") return high ? kQk8622bHigh : kQk8622bLow;
    if (model == "QK8244") return kQk8244Amperes;
    if (like_qn) return high ? kQnHigh : kQnLow;
    return {};
}

// Compares in whole steps of 0.1 mA, so that 5.00004 A, which is 50000 steps, does not slip into
// the next range. The result is in amperes.
double CurrentGear(double amperes, double tolerance, bool like_qn) {
    const double units = TenThousandths(amperes);
    if (units == 0) return kNoGear;
    const Ranges ranges = CurrentRanges(like_qn);
    if (ranges.empty()) return amperes;
    return RangeFor(ranges, units, [&](double range) { return TenThousandths(range) * tolerance; });
}

// `only_range` is the answer for a meter that has a single voltage range.
double VoltageGear(double volts, double tolerance, std::string_view model, double only_range) {
    // With a tolerance of 1.01 the 240 V range reaches to 242.4 V: 242 V stays in it, 243 V goes
    // to 480 V.
    const auto among = [&](Ranges ranges) {
        return RangeFor(ranges, volts, [&](double range) { return range * tolerance; });
    };
    if (TenThousandths(volts) == 0) return kNoGear;
    if (model == "QK8622B") return among(kCommonVolts);
    if (model == "QK8244") return among(kCoilVolts);
    if (Contains(model, "K2008")) return among(kK2008Volts);
    // The single-range option has no say for the models tested above.
    return Options().StdMeterOneVoltRange ? only_range : among(kCommonVolts);
}

struct SetCurrentRange {
    double UpTo;  // 0.1 mA
    double Amperes;
};

// A limit may lie above its range: 60000, which is 6 A, still gives the 5 A range.
constexpr SetCurrentRange kSetRangesOfGeneration6[] = {
    {1200, 0.1}, {12000, 1}, {60000, 5}, {240000, 20}, {kAbove, 100},
};
constexpr SetCurrentRange kSetRangesOfOtherGenerations[] = {
    {120, 0.01}, {1200, 0.1},  {3600, 0.3},  {10000, 1},   {36000, 3},
    {60000, 5},  {100000, 10}, {360000, 30}, {720000, 60}, {kAbove, 120},
};

}  // namespace

double GetIGearForValue(double amperes) {
    return CurrentGear(amperes, kExactly, Contains(Meter().StdMeterModel, "QN8"));
}

// Unlike a target, a reading from a VD model is also matched to the QN ranges.
double GetIGearFromMeasured(double amperes) {
    const bool like_qn = ContainsAny(Meter().StdMeterModel, {"QN8", "VD"});
    return CurrentGear(amperes, kOnePercentOver, like_qn);
}

double GetUGearForModel(double volts, double tolerance, std::string_view model) {
    return VoltageGear(volts, tolerance, model, kWidestVoltGear);
}

// One percent over is allowed here too, although the value is a target.
double GetUGearForValue(double volts) {
    return VoltageGear(volts, kOnePercentOver, Meter().StdMeterModel, Meter().OneRangeVolt);
}

double GetUGearFromMeasured(double volts) {
    // The coil ranges do not apply to the voltage that the QK8244 reads.
    const std::string& model = Meter().StdMeterModel;
    // The choice makes a temporary string, which lives until the call that views it has returned.
    return GetUGearForModel(volts, kOnePercentOver, model == "QK8244" ? "" : model);
}

// The spans refer to constant tables, so they stay valid after the call.
std::span<const double> VoltageSteps(std::string_view model) {
    if (model == "QK8244") return kCoilVolts;
    if (Contains(model, "K2008")) return kK2008Volts;
    if (model == "VD-6222B") return kVd6222bVolts;
    return Contains(model, "VX622") ? kVx622Volts : kCommonVolts;
}

// An output value of 150 makes 15000 units: the 5 A range for protocol version 6, the 3 A range
// for the others.
double StdCurrentRangeForSet(int phase) {
    const double units = Output().OutputParams.I(phase) * 100;
    // Rounding serves this zero test alone; the search compares the unrounded value.
    if (RoundEven(units) == 0) return 0;
    const auto among = [&](const auto& ranges) {
        return RangeFor(ranges, units, &SetCurrentRange::UpTo).Amperes;
    };
    return SourceLink().SourceProtocolVersion == 6 ? among(kSetRangesOfGeneration6)
                                                   : among(kSetRangesOfOtherGenerations);
}

}  // namespace qkcom
