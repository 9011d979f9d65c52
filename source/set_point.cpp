/*
 * Turns a request in percent, with a wiring mode, an element and a power factor, into the
 * Power_Data in Output().OutputParams. Target_Compute works the angles out first, then sets the
 * limited voltages and currents, and finally sets the voltage angles and clears the phases that
 * the element leaves out. Voltages and currents are held in hundredths, because a percentage times
 * a rated value is never divided by 100. The checks IsValidPF and HasValidAngles let a caller
 * refuse a request before anything is changed.
 */
#include "source/set_point.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/text/angles.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using Angles = std::array<double, 3>;

constexpr double kMaxVoltageWithCt = 12000;

bool BehindTransformers() { return Options().HmcNewFlag || Options().HmcFlag; }

// A value that is not finite stays so: it is to be refused, not to become the highest output.
double LimitedVoltage(double voltage) {
    if (!std::isfinite(voltage)) return voltage;
    if (Options().HmcCT1 != 0) voltage = std::min(voltage, kMaxVoltageWithCt);
    // In hundredths of a volt, this is 120 percent of MaxU: for MaxU 220 the limit is 26400, or
    // 264 V. Zero means no limit.
    return Options().MaxU > 0 ? std::min(voltage, 120 * Options().MaxU) : voltage;
}

// The source names its limit in tens of amperes, and takes what lies within the same ten.
double LimitedCurrent(double current) {
    if (!std::isfinite(current)) return current;
    const double source_limit = SourceLink().SourceIMax;
    // With a source limit of 100, a current of 10900 (109 A) lies within the same ten and passes,
    // while 11000 (110 A) is cut to 10000.
    if (std::trunc(current / 1000) > std::trunc(source_limit / 10)) current = source_limit * 100;
    return Options().MaxI > 0 ? std::min(current, 100 * Options().MaxI) : current;
}

void LineToPhaseVoltages(Power_Data& point) {
    // Two equal outer voltages with nothing in the middle stand for a symmetrical set, so Ub is
    // filled in before the division: 10000, 0, 10000 becomes about 5774 in each phase.
    const bool only_two_given = RoundsToZero(point.Ub, 100) && !RoundsToZero(point.Ua, 100) &&
                                RoundEven(point.Ua * 100) == RoundEven(point.Uc * 100);
    if (only_two_given) point.Ub = point.Ua;
    for (const int phase : kPhases) point.U(phase) /= std::numbers::sqrt3;
}

bool IsAngleList(std::string_view pf) { return ContainsAny(pf, {",", ";"}); }

char ListSeparator(std::string_view list) { return Contains(list, ",") ? ',' : ';'; }

// The first `count` fields; one that is empty is 0 degrees.
bool AreAngles(std::string_view list, char separator, int count) {
    for (int number = 1; number <= count; ++number) {
        const std::string field = GetSepField(list, separator, number);
        if (!Trim(field).empty() && !TryTextToFloat(field)) return false;
    }
    return true;
}

std::optional<double> FactorOf(std::string_view pf) {
    // The letter must be the last character, as in "0.5L"; anywhere else the wrong character would
    // be cut off.
    if (ContainsAny(pf, {"L", "C"})) pf.remove_suffix(1);
    const std::optional<double> factor = TryTextToFloat(pf);
    // Out of range and unreadable give the same answer, none, which Target_AnglesFromPF turns into
    // an exception.
    return factor && std::abs(*factor) <= 1 ? factor : std::nullopt;
}

Angles ListedAngles(std::string_view pf) {
    const char separator = ListSeparator(pf);
    const auto field = [&](int number) { return TextToFloatDef(GetSepField(pf, separator, number), 0); };
    return {field(1), field(2), field(3)};
}

// `w` is the angle of the power factor. Wiring modes 3 to 7 measure reactive power, whose factor is a sine.
Angles BaseAngles(int wiring, const std::string& element, double w, bool capacitive) {
    // Two forms of one angle: `lag` is signed, `active` stays positive. For 0.5C they are -60 and
    // 300. The results may leave the range of one turn, and IntoOneTurn puts them right
    // afterwards.
    const double lag = capacitive ? -w : w;
    const double active = capacitive ? 360 - w : w;
    if (wiring == 2) {
        if (element == "H") return {active, 0, active};
        // For 0.5L the angle is 60, so element A gets 330 + 60 = 390, later 30, and element C gets
        // 30 + 60 = 90.
        return element == "A" ? Angles{330 + lag, 0, 0} : Angles{0, 0, 30 + lag};
    }
    if (IsOneOf(wiring, 4, 6)) {
        if (element == "H") return {90 - lag, 0, 90 - lag};
        return element == "A" ? Angles{60 - lag, 0, 0} : Angles{0, 0, 120 - lag};
    }
    // For 0.5L the reactive modes give 90 - 60 = 30. For 0.5C modes 3 and 5 give 150 directly, and
    // mode 7 gives 90 - 300 = -210, which is 150 after one turn.
    const double angle = IsOneOf(wiring, 3, 5) ? 90 - lag : wiring == 7 ? 90 - active : active;
    if (element == "A") return {angle, 0, 0};
    if (element == "B") return {0, angle, 0};
    if (element == "C") return {0, 0, angle};
    return {angle, angle, angle};
}

// Judged at the resolution of the registers.
double IntoOneTurn(double angle) {
    while (RoundEven(angle * 100) >= 36000) angle -= 360;
    // One added turn is enough for what arrives here: a capacitive factor of 1 in wiring mode 7
    // gives 90 - 360 = -270, and so 90. An angle that rounds to zero is left as it is.
    return RoundEven(angle * 100) < 0 ? angle + 360 : angle;
}

Angles Target_AnglesFromPF(const OutputRequest& request) {
    // Listed angles are final: wiring, element, reversal and the reduction to one turn don't apply
    // to them.
    if (IsAngleList(request.PF)) return ListedAngles(request.PF);
    const std::optional<double> factor = FactorOf(request.PF);
    if (!factor) throw ConversionError("not a power factor");

    // If both letters appear, L wins.
    const bool capacitive = !Contains(request.PF, "L") && Contains(request.PF, "C");
    Angles angles =
        BaseAngles(request.Wiring, UpperCase(request.Iabc), PowerFactorToAngle(*factor), capacitive);
    // The outer phases shift by 30 degrees in opposite directions, and the other phase sequence
    // swaps the signs. A sequence above 1 gets no shift.
    if (Output().VOutMode && IsThreeWire(request.Wiring) && request.PhaseSeq <= 1) {
        const double to_line_voltage = request.PhaseSeq == 0 ? 30 : -30;
        angles[0] += to_line_voltage;
        angles[2] -= to_line_voltage;
    }
    // The half turn for reversed power is added before the reduction, so 300 becomes 480 and then
    // 120.
    for (double& angle : angles) angle = IntoOneTurn(request.Revers == kReversePower ? angle + 180 : angle);
    return angles;
}

// Between the first two sides of the triangle of the line voltages.
double TriangleAngle(const Power_Data& point) {
    const double a = point.Ua, b = point.Ub, c = point.Uc;
    // The law of cosines; three equal sides give a factor of 0.5 and so 60 degrees. If either side
    // is missing, 60 is assumed, which also avoids a division by zero.
    return RoundsToZero(a * b, 1) ? 60 : PowerFactorToAngle((a * a + b * b - c * c) / (2 * a * b));
}

void SetVoltageAngles(Power_Data& point, const OutputRequest& request) {
    // With a sequence above 1 the angles already in OutputParams stay in force.
    if (request.PhaseSeq > 1) return;
    const bool positive = request.PhaseSeq == 0;
    if (Output().VOutMode && IsThreeWire(request.Wiring)) {
        point.AngUb = 120;
        point.AngUc = positive ? 360 - TriangleAngle(point) : TriangleAngle(point);
    } else {
        point.AngUb = positive ? 120 : 240;
        point.AngUc = positive ? 240 : 120;
    }
}

void KeepOnlyPhase(Power_Data& point, int kept, int wiring) {
    for (const int phase : kPhases) {
        if (phase == kept) continue;
        // The other phases lose their current and angle in any case, but their voltage only with a
        // single-element wiring.
        if (IsSingleElement(wiring)) point.U(phase) = 0;
        point.I(phase) = point.Phi(phase) = 0;
    }
}

void MaskElement(Power_Data& point, char element, int wiring) {
    if (IsOneOf(element, 'A', 'B', 'C')) KeepOnlyPhase(point, element - 'A', wiring);
    // "H" on a single-element wiring means the first phase, the only one kept.
    if (element == 'H' && IsSingleElement(wiring)) KeepOnlyPhase(point, 0, wiring);
    if (Output().VOutMode && (IsThreeWire(wiring) || BehindTransformers())) {
        // Ub is copied before it is cleared, or a voltage given for the middle phase alone would
        // be lost.
        if (RoundsToZero(point.Uc, 10000) && !RoundsToZero(point.Ub, 10000)) point.Uc = point.Ub;
        point.Ub = 0;
    }
}

}  // namespace

bool SetsNothing(const Power_Data& set_point) {
    return HasNoCurrent(set_point) &&
           std::ranges::all_of(kPhases, [&](int phase) { return IsZero(set_point.U(phase)); });
}

bool HasNoVoltage(const Power_Data& data) {
    return std::ranges::all_of(kPhases, [&](int phase) { return RoundsToZero(data.U(phase), 100); });
}

bool HasNoCurrent(const Power_Data& data) {
    return std::ranges::all_of(kPhases, [&](int phase) { return IsZero(data.I(phase)); });
}

bool IsValidPF(std::string_view pf) {
    return IsAngleList(pf) ? AreAngles(pf, ListSeparator(pf), 3) : FactorOf(pf).has_value();
}

bool HasValidAngles(const OutputRequest& request) {
    if (!IsAngleList(request.PF)) return true;
    // A comma in the power factor marks explicit angles, and then Iabc has to hold two voltage
    // angles. A list with semicolons leaves Iabc unexamined.
    const bool explicit_angles = Contains(request.PF, ",");
    return IsValidPF(request.PF) && (!explicit_angles || AreAngles(request.Iabc, ',', 2));
}

void Target_SetVoltages(int wiring, const TdbArray& percents) {
    Power_Data& point = Output().OutputParams;
    for (const int phase : kPhases) {
        // 100 percent of 220 V gives 22000, in hundredths of a volt.
        point.U(phase) = LimitedVoltage(OfPhase(phase, percents) * Output().RatedVoltage);
    }
    const bool line_voltages = IsOneOf(wiring, 2, 3, 4, 6) || BehindTransformers();
    // kNoWiringRules must win over the transformer options too, or explicit voltages would be
    // divided by the square root of 3.
    if (wiring == kNoWiringRules || !line_voltages) return;
    if (Output().VOutMode) {
        point.Ub = 0;
    } else {
        LineToPhaseVoltages(point);
    }
}

void Target_SetCurrents(int wiring, const TdbArray& percents) {
    Power_Data& point = Output().OutputParams;
    for (const int phase : kPhases) {
        point.I(phase) = LimitedCurrent(OfPhase(phase, percents) * Output().RatedCurrent);
    }
    // A three-wire connection carries no current of its own in the middle phase, whatever was
    // asked for.
    if (IsThreeWire(wiring)) point.Ib = 0;
}

void Target_SetZero() {
    Power_Data& point = Output().OutputParams;
    for (const int phase : kPhases) point.U(phase) = point.I(phase) = 0;
}

void Target_SetFrequency(double hertz) {
    // Zero means that no frequency was given, and then the angles are left alone too. Any other
    // value puts the voltages back to 120 and 240 degrees.
    if (hertz == 0) return;
    Power_Data& point = Output().OutputParams;
    point.Freq = hertz;
    point.AngUb = 120;
    point.AngUc = 240;
}

void Target_Compute(const OutputRequest& request) {
    // Comes first because it may throw, and OutputParams is then still unchanged.
    const Angles angles = Target_AnglesFromPF(request);
    const int rules = request.Revers == kPhasesAsGiven ? kNoWiringRules : request.Wiring;
    Target_SetVoltages(rules, request.VoltPer);
    Target_SetCurrents(rules, request.CurrPer);

    // The source reads the voltages by the wiring mode that goes with them, whichever export left another.
    Power_Data& point = Output().OutputParams;
    if (!request.KeepsWiringMode) point.WiringMode = request.Wiring;
    point.PhaseSeq = request.PhaseSeq;
    for (const int phase : kPhases) point.Phi(phase) = angles[phase];
    // An empty Iabc keeps the voltage angles the caller has set, and front() below needs at least
    // one character.
    if (request.Iabc.empty()) return;
    // The angles may depend on all three voltages, so they are set before MaskElement clears some
    // of them.
    SetVoltageAngles(point, request);
    MaskElement(point, request.Iabc.front(), request.Wiring);
}

}  // namespace qkcom
