// A meter gives the same pulse rate at the full scale of every range, so its constant is a value by the
// current range, scaled by the voltage range. The tables hold the meters' own values, irregular steps
// included.
#include "stdmeter/constants.h"

#include <span>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

struct Step {
    double up_to;
    double value;
};

double Lookup(std::span<const Step> table, double x) { return RangeFor(table, x, &Step::up_to).value; }

// The tables by current differ in the unit to which they round it.
double CentiAmps(double amperes) { return RoundEven(amperes * 100); }
double MilliAmps(double amperes) { return RoundEven(amperes * 1000); }

// The voltage range relative to 240 V and to 120 V.
constexpr Step kRelativeTo240[] = {{60, 0.25}, {120, 0.5}, {240, 1}, {kAbove, 2}};
constexpr Step kRelativeTo120[] = {{60, 0.5}, {120, 1}, {240, 2}, {kAbove, 4}};

// By milliamperes, for the current ranges in steps of 1, 2.5, 5 and of 1, 2, 5.
constexpr Step kUpTo100A[] = {{5, 3.2e10},    {10, 1.6e10},   {25, 6.4e9},    {50, 3.2e9},    {100, 1.6e9},
                              {250, 6.4e8},   {500, 3.2e8},   {1000, 1.6e8},  {2500, 6.4e7},  {5000, 3.2e7},
                              {10000, 1.6e7}, {25000, 6.4e6}, {50000, 3.2e6}, {kAbove, 1.6e6}};
constexpr Step kUpTo200A[] = {{10, 1.6e10}, {20, 8e9},      {50, 3.2e9},     {100, 1.6e9},  {200, 8e8},
                              {500, 3.2e8}, {1000, 1.6e8},  {2000, 8e7},     {5000, 3.2e7}, {10000, 1.6e7},
                              {20000, 8e6}, {50000, 3.2e6}, {100000, 1.6e6}, {kAbove, 8e5}};

constexpr double kUnknownMeterConst = 2.4e7;

// --- The QN family ---

// The 100 A meters end at 25 mA; the "H" models have one range below it.
double Qn100ALowestRange(double milliamps) { return Meter().HModelFlag && milliamps <= 13 ? 1.28e10 : 6.4e9; }

double Qn200AByCurrent(double amperes) {
    const double two_amps = SourceLink().SourceIMax < kHighCurrentBench ? 3.2e7 : 8e7;
    const Step table[] = {{5, 3.2e9},   {10, 1.6e9},     {20, 8e8},      {50, 3.2e8},
                          {100, 1.6e8}, {200, two_amps}, {500, 3.2e7},   {1000, 1.6e7},
                          {2000, 8e6},  {5000, 3.2e6},   {10000, 1.6e6}, {kAbove, 8e5}};
    return Lookup(table, CentiAmps(amperes));
}

double Qn8424C77(double, double amperes) {
    constexpr Step kTable[] = {{120, 1.6e8}, {1200, 1.6e7}, {kAbove, 1.6e6}};
    return Lookup(kTable, CentiAmps(amperes));
}

double Qn8424C76(double volts, double amperes) {
    constexpr Step kTable[] = {{5, 3.2e9},    {10, 1.6e9},   {25, 6.4e8},    {50, 3.2e8},
                               {100, 1.6e8},  {250, 6.4e7},  {500, 3.2e7},   {1000, 1.6e7},
                               {2500, 6.4e6}, {5000, 3.2e6}, {kAbove, 1.6e6}};
    const double milliamps = MilliAmps(amperes);
    const double base = milliamps <= 25 ? Qn100ALowestRange(milliamps) : Lookup(kTable, CentiAmps(amperes));
    if (Meter().HModelFlag) return base / Lookup(kRelativeTo120, volts) * 12;
    return base / Lookup(kRelativeTo240, Options().StdMeterOneVoltRange ? Meter().OneRangeVolt : volts);
}

double Qn8424With200A(double volts, double amperes) {
    return Qn200AByCurrent(amperes) / (Options().StdMeterOneVoltRange ? 2 : Lookup(kRelativeTo240, volts));
}

double Qn8626AtVoltage(double base, double volts) {
    return base / Lookup(kRelativeTo120, volts) * (Meter().HModelFlag ? 4 : 1);
}

double Qn8626C77(double volts, double amperes) {
    if (SourceLink().SourceIMax == 12 && !Options().HmcFlag) {
        return Qn8626AtVoltage(CentiAmps(amperes) <= 500 ? 3.2e7 : 1.6e7, volts);
    }
    const double milliamps = MilliAmps(amperes);
    return Qn8626AtVoltage(milliamps <= 25 ? Qn100ALowestRange(milliamps) : Lookup(kUpTo100A, milliamps),
                           volts);
}

// The "H" model has a 25 mA range, and none of 20 A.
double Qn8626With200A(double volts, double amperes) {
    const double centiamps = CentiAmps(amperes);
    double base = Qn200AByCurrent(amperes);
    if (Meter().HModelFlag && centiamps <= 2) base = 6.4e9;
    if (Meter().HModelFlag && centiamps > 1000 && centiamps <= 2000) base = 3.2e6;
    return Qn8626AtVoltage(base, volts);
}

// --- The other families ---

double Qk8622B(double volts, double amperes) {
    const double bench_amps = SourceLink().SourceIMax;
    double base = kUnknownMeterConst;
    if (bench_amps <= 120) base = Lookup(kUpTo100A, MilliAmps(amperes));
    if (bench_amps >= kHighCurrentBench) base = Lookup(kUpTo200A, MilliAmps(amperes));
    return base / Lookup(kRelativeTo120, volts) * 4;
}

double Rd31(double volts, double amperes) {
    return Lookup(kUpTo100A, MilliAmps(amperes)) / Lookup(kRelativeTo120, volts) * 4;
}

double Vg6422(double volts, double amperes) {
    constexpr Step kByVolts[] = {{30, 0.25}, {60, 0.5}, {120, 1}, {240, 2}, {kAbove, 4}};
    constexpr Step kPlain[] = {{200, 5e9}, {1000, 1e9}, {5000, 2e8}, {20000, 5e7}, {kAbove, 1e7}};
    constexpr Step kHModel[] = {{125, 8e11},    {250, 4e11},    {500, 2e11},    {1000, 1e11},
                                {2000, 5e10},   {2500, 4e10},   {5000, 2e10},   {10000, 1e10},
                                {12500, 8e9},   {25000, 4e9},   {50000, 2e9},   {100000, 1e9},
                                {125000, 8e8},  {250000, 4e8},  {500000, 2e8},  {1000000, 1e8},
                                {1250000, 8e7}, {2500000, 4e7}, {5000000, 2e7}, {kAbove, 1e7}};
    const double base = Meter().HModelFlag ? Lookup(kHModel, RoundEven(amperes * 100000))
                                           : Lookup(kPlain, MilliAmps(amperes));
    return base / Lookup(kByVolts, volts);
}

double Qk8672(double volts, double amperes) { return Vg6422(volts, amperes) * 0.6; }

double Vlw(double volts, double amperes) {
    constexpr Step kByVolts[] = {{60, 8}, {120, 4}, {240, 2}, {kAbove, 1}};
    constexpr Step kTable[] = {{20, 600},   {50, 240},  {128, 93.75}, {320, 37.5},   {800, 15},    {2000, 6},
                               {5000, 2.4}, {12000, 1}, {20000, 0.6}, {50000, 0.24}, {kAbove, 0.1}};
    return Lookup(kTable, MilliAmps(amperes)) * Lookup(kByVolts, volts) * 6250000;
}

constexpr Step kMteByVolts[] = {{65, 8}, {130, 4}, {260, 2}, {kAbove, 1}};

double MteK2006(double volts, double amperes) {
    constexpr Step kTable[] = {{20, 7.2e9},    {40, 3.6e9},    {80, 1.8e9},    {160, 9e8},
                               {200, 7.2e8},   {400, 3.6e8},   {800, 1.8e8},   {1600, 9e7},
                               {2000, 7.2e7},  {4000, 3.6e7},  {8000, 1.8e7},  {16000, 9e6},
                               {20000, 7.2e6}, {40000, 3.6e6}, {80000, 1.8e6}, {kAbove, 9e5}};
    return Lookup(kTable, MilliAmps(amperes)) * Lookup(kMteByVolts, volts);
}

double MteK2008(double volts, double amperes) {
    constexpr Step kTable[] = {
        {25, 5.76e10},    {40, 3.6e10},    {64, 2.25e10},    {100, 1.44e10},    {160, 9e9},
        {250, 5.76e9},    {400, 3.6e9},    {640, 2.25e9},    {1000, 1.44e9},    {1600, 9e8},
        {2500, 5.76e8},   {4000, 3.6e8},   {6400, 2.25e8},   {10000, 1.44e8},   {16000, 9e7},
        {25000, 5.76e7},  {40000, 3.6e7},  {64000, 2.25e7},  {100000, 1.44e7},  {160000, 9e6},
        {250000, 5.76e6}, {400000, 3.6e6}, {640000, 2.25e6}, {1000000, 1.44e6}, {kAbove, 9e5}};
    return Lookup(kTable, RoundEven(amperes * 10000)) * Lookup(kMteByVolts, volts);
}

double Vx6422(double volts, double amperes) {
    constexpr Step kByVolts[] = {{80, 0.25}, {160, 0.5}, {320, 1}, {kAbove, 2}};
    constexpr Step kTable[] = {{10, 9e8},   {50, 1.8e8},   {100, 9e7},   {500, 1.8e7},
                               {1000, 9e6}, {5000, 1.8e6}, {10000, 9e5}, {kAbove, 9e7}};
    return Lookup(kTable, CentiAmps(amperes)) / Lookup(kByVolts, volts);
}

// The VD meters have three gains within each current range. `base` is the constant at 1 A and the lowest
// gain.
double Vd6222ByCurrent(double amperes, double base) {
    constexpr Step kGains[] = {{250, 4}, {500, 2}, {kAbove, 1}};
    const double range = Options().CTRate = VD6222_CurrentRange(amperes);
    return base * Lookup(kGains, RoundEven(amperes / range * 1000)) / range;
}

double Vd6222B(double volts, double amperes) {
    constexpr Step kByVolts[] = {{75, 0.25}, {150, 0.5}, {300, 1}, {600, 2}, {kAbove, 1}};
    return Vd6222ByCurrent(amperes, 2.5e8) / Lookup(kByVolts, volts);
}

double Vd6222C(double, double amperes) { return Vd6222ByCurrent(amperes, 1.25e8); }

double Vd6222D(double volts, double amperes) {
    constexpr Step kByVolts[] = {{60, 0.25}, {120, 0.5}, {240, 1}, {480, 2}, {kAbove, 1}};
    return Vd6222ByCurrent(amperes, 1.25e8) / Lookup(kByVolts, volts);
}

double Qk6436P(double volts, double amperes) {
    constexpr double kVoltRanges[] = {60, 120, 240, 480};
    constexpr Step kAmpRanges[] = {{25, 0.025}, {50, 0.05},  {100, 0.1},  {250, 0.25},
                                   {500, 0.5},  {1000, 1},   {2500, 2.5}, {5000, 5},
                                   {10000, 10}, {25000, 25}, {50000, 50}, {kAbove, 100}};
    return 1.728e11 / (Lookup(kAmpRanges, MilliAmps(amperes)) * RangeFor(kVoltRanges, volts));
}

struct ConstantRule {
    std::string_view model;
    double (*constant)(double volts, double amperes);
};

constexpr ConstantRule kRules[] = {
    {"QN8424C-77", Qn8424C77},
    {"QN8424C-77_6", Qn8424C77},
    {"QN8424C-76", Qn8424C76},
    {"VPL477-27", Qn8424C76},
    {"QN8424C-76_K7", Qn8424With200A},
    {"QN8424C-76-722A", Qn8424With200A},
    {"QN8626C-77", Qn8626C77},
    {"VPL677-27", Qn8626C77},
    {"QN8626C-77_K7", Qn8626With200A},
    {"QN8626C-77-722A", Qn8626With200A},
    {"QK8622B", Qk8622B},
    {"RD-31", Rd31},
    {"RX-30", Rd31},
    {"VG6422", Vg6422},
    {"VG6422-N", Vg6422},
    {"QK8672", Qk8672},
    {"VLW 722.6", Vlw},
    {"MTE-K2006", MteK2006},
    {"MTE-K2008", MteK2008},
    {"VX 6422", Vx6422},  // only with the blank: VX6422 has the constant of an unknown meter
    {"VD-6222B", Vd6222B},
    {"VD-6222C", Vd6222C},
    {"VD-6222D", Vd6222D},
    {"QK6436P", Qk6436P},
};

// Multiplied first, which is exact for whole numbers, so that a count that lies halfway stays there and goes
// to the even one: 3 pulses at 80000 against 200000 are 7.5, sent as 8. A constant of 0 makes the quotient
// infinite or no number, which Round refuses like any that does not fit.
std::int64_t PulseCount(std::int32_t meter_pulses, double meter_const, double std_const) {
    return Round(meter_pulses * std_const / meter_const);
}

}  // namespace

int LowCurrentScale(double amperes) {
    if (!InLowCurrentMode()) return 1;
    if (RoundEven(amperes * 10000) <= 12) return 100;
    return MilliAmps(amperes) <= 12 ? 10 : 1;
}

double ApplyReviseScale(double value) { return InLowCurrentMode() ? value / Meter().ReviseScale : value; }

double VoltsAtMeter(double volts) {
    return Options().HmcFlag ? std::min(volts, 1.2 * Options().MaxU2) : volts;
}

double AmperesAtMeter(double amperes) {
    return Options().HmcFlag ? std::min(amperes, Options().MaxI2) : amperes;
}

double CalcStdConst(double volts, double amperes) {
    MeterState& meter = Meter();
    meter.ReviseScale = LowCurrentScale(amperes);
    if (meter.StdMeterModel == "QK6646M") return meter.StdConst;  // it tells its constant with every reading

    volts = VoltsAtMeter(volts);
    amperes = AmperesAtMeter(amperes * meter.ReviseScale);
    const auto* rule = std::ranges::find(kRules, meter.StdMeterModel, &ConstantRule::model);
    const double constant =
        (rule == std::end(kRules) ? kUnknownMeterConst : rule->constant(volts, amperes)) * meter.ReviseScale;
    DebugLog("stdconst_para:", Cat("bzb=", meter.StdMeterModel, " dy=", volts, " dl=", amperes,
                                   " revisemode=", Options().ReviseMode, " const=", constant));
    return constant;
}

std::int64_t GetStdPulseCount(std::int32_t meter_pulses, double meter_const) {
    DebugLog("stdconst_pulsenum_meterconst", Cat(FormatFloat("0.00", Meter().StdConst), ',', meter_pulses,
                                                 ',', FormatFloat("0.00", meter_const)));
    return PulseCount(meter_pulses, meter_const, Meter().StdConst);
}

std::int64_t GetHarmStdPulseCount(std::int32_t meter_pulses, double meter_const) {
    return PulseCount(meter_pulses, meter_const, Meter().StdHarmConst);
}

}  // namespace qkcom
