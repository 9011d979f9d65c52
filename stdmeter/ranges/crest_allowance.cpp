/*
 * Enlarges a nominal current or voltage to the value that a range has to hold. The wave type of
 * the set-point picks the rule: the value as it is, a fixed factor, the harmonic contents added
 * up, or the sampled peak of the wave with a margin. Currents then also pass through the allowance
 * for a transformer. The set-point, harmonic tables, options and source link are read from shared
 * state during the call, so they must describe the coming output beforehand.
 */
#include "stdmeter/ranges/crest_allowance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr double kAbovePeak = 1.3;
constexpr std::string_view kSixDecimals = "0.000000";

double Sine(double degrees) { return std::sin(degrees * std::numbers::pi / 180); }

// The peak of a wave whose fundamental has the amplitude 1, sampled every half degree.
double GetHarmWaveMaxPoint(const HarmCells& cells) {
    // 720 half-degree steps are one full turn, with 360 standing in for 0. Contents are
    // percentages: a third harmonic of 20 at an angle of 180 meets the fundamental's top at 90
    // degrees, so the peak is 1.2, and 10 A become 10 * 1.2 * 1.3 = 15.6 A in CurrentByPeak.
    double peak = 0;
    for (int point = 1; point <= 720; ++point) {
        const double degrees = point * 0.5;
        double value = Sine(degrees);
        for (const auto& cell : cells) {
            if (cell) value += cell->Content / 100 * Sine(cell->Order * degrees + cell->Angle);
        }
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

const HarmCells& CellsOf(int phase_no, HarmChannel shared, HarmChannel of_phase_a) {
    // The channels of the phases follow each other, so phase 2 is of_phase_a + 1. Phase 0 takes
    // the shared channel even when the phases have their own.
    const bool own = SourceLink().HarmABC && IsOneOf(phase_no, 1, 2, 3);
    return Output().HarmTable[own ? of_phase_a + phase_no - 1 : shared];
}

const HarmCells& CurrentCells(int phase_no) { return CellsOf(phase_no, kHarmI, kHarmIa); }

double WithLargestContent(double value, const std::array<double, 3>& contents) {
    return value * (1 + std::ranges::max(contents) / 100);
}

double CurrentByPeak(double amperes, int phase_no) {
    const double peak = GetHarmWaveMaxPoint(CurrentCells(phase_no));
    DebugLog(Cat("maxCurrWavePoint", phase_no), FormatFloat(kSixDecimals, peak));
    return amperes * peak * kAbovePeak;
}

// The fundamental and all contents on top of each other. The count of the shared channel holds for every
// phase; there is no sum for a phase that has fewer cells.
std::optional<double> SumFactor(int phase_no) {
    const HarmCells& cells = CurrentCells(phase_no);
    // Contents of 10 and 20 give a factor of 1.3, and a count of 0 gives 1. Where a missing cell
    // leaves no sum, CurrentOfHarmonicTable takes 2 instead.
    double percent = 0;
    for (int cell = 0; cell < Output().HarmCount[kHarmI]; ++cell) {
        if (cell >= std::ssize(cells) || !cells[cell]) return std::nullopt;
        percent += cells[cell]->Content;
    }
    return 1 + percent / 100;
}

double CurrentOfHarmonicTable(double amperes, int phase_no) {
    const SourceLinkState& source = SourceLink();
    if (source.HarmVersion < 1) return amperes * SumFactor(phase_no).value_or(2);
    if (source.EncryptEnabled) return CurrentByPeak(amperes, phase_no);

    const std::optional<double> factor = SumFactor(phase_no);
    if (factor) {
        DebugLog(Cat("maxCurrWave", phase_no), FormatFloat(kSixDecimals, *factor));
    } else {
        DebugLog(Cat("maxCurrWavePointException", phase_no), "");
    }
    return amperes * factor.value_or(2);
}

double CurrentOfSine(double amperes) {
    const HostOptions& options = Options();
    // Compared in whole milliamperes, and 1 A itself is not widened: with DoubleARangBL at 1.5, 1
    // A stays 1 and 2 A become 3.
    const bool widened = options.DoubleARang && RoundEven(amperes * 1000) > 1000 && options.DoubleARangBL > 1;
    return widened ? amperes * options.DoubleARangBL : amperes;
}

double CurrentOfWave(double amperes, int phase_no) {
    const Power_Data& set_point = Output().OutputParams;
    const SourceLinkState& source = SourceLink();
    if (InHarmWaveTypes(set_point.WaveType)) return CurrentOfHarmonicTable(amperes, phase_no);
    switch (set_point.WaveType) {
        case kSineWave: return CurrentOfSine(amperes);
        case 1:
        case 3:
            if (source.HarmVersion == 1 && source.EncryptEnabled) return amperes * 1.3;
            return IsOneOf(source.HarmVersion, 0, 1, 2) ? amperes * 2 : amperes;
        case kSingleHarmonicsWave:
            if (Options().DoubleARang) return CurrentOfSine(amperes);
            if (source.HarmVersion == 0) return WithLargestContent(amperes, set_point.HarmCurr);
            return CurrentByPeak(amperes, phase_no);
        case kSynthesisedWave: return amperes * 2;
        case kDynamicLoadWave: return source.EncryptEnabled ? amperes : amperes * 2;
        default: return amperes;
    }
}

// A QN meter behind a current transformer needs more room still.
double WithTransformerAllowance(double amperes) {
    const HostOptions& options = Options();
    const std::string& model = Meter().StdMeterModel;
    if (options.HmcFlag) return Contains(model, "QN") ? amperes * 1.2 : amperes;
    if (options.HmcCT1 == 0 || !Contains(model, "QN8")) return amperes;
    if (options.HmcNewFlag) {
        const double margin = IsOneOf(options.HmcCT1, 10, 15) ? 1.4 : 1.3;
        // The ratio part overtakes the plain 1.2 only for a large HmcCT1: 500 gives 1 * 1.3 * 2 *
        // 1.2 = 3.12 times the current, while 10 gives 0.0672 times and 1.2 holds.
        return std::max(amperes * 1.2, options.HmcCT1 / 500.0 * amperes * margin * 2 * 1.2);
    }
    return options.HmcCT1 <= 10 && Output().RcOutputCurrentRange < 1 ? amperes * 3 : amperes * 2;
}

double VoltageOfWave(double volts, int phase_no) {
    const Power_Data& set_point = Output().OutputParams;
    const int wave = set_point.WaveType;
    if (wave == kSingleHarmonicsWave && SourceLink().HarmVersion == 0) {
        return WithLargestContent(volts, set_point.HarmVolt);
    }
    if (IsOneOf(wave, kSingleHarmonicsWave, 6, 7, kHostHarmonicsWave, 10, kPulsedWave, 12)) {
        return volts * GetHarmWaveMaxPoint(CellsOf(phase_no, kHarmU, kHarmUa)) * kAbovePeak;
    }
    // The harmonic types have returned above, so the doubling is never added to a peak.
    return Options().DoubleVRang && !IsOneOf(wave, 1, 3) ? volts * 2 : volts;
}

}  // namespace

double Gear_EffectiveCurrent(double amperes, int phase_no) {
    // The factors multiply: a wave factor of 2 and a transformer factor of 1.2 turn 10 A into 24.
    const double effective = WithTransformerAllowance(CurrentOfWave(amperes, phase_no));
    DebugLog(Cat("actualCurrent", phase_no),
             Cat("wavetype_current:", WaveType(), ",", FormatFloat("0.0000", effective)));
    return effective;
}

double Gear_EffectiveVoltage(double volts, int phase_no) {
    const double effective = VoltageOfWave(volts, phase_no);
    DebugLog(Cat("ActualVolt", phase_no), FormatFloat(kSixDecimals, effective));
    return effective;
}

}  // namespace qkcom
