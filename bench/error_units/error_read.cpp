// Reading errors and pulse counts. An error of 0.123 % with status "1", and 10 meter pulses against 2000:
//
//     01 42 0C "1" " 00123" sum 17
//     01 42 15 "000010" "0000002000" sum 17
#include "bench/bus/reading.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "qkcom/error_units/error_tests.h"
#include "stdmeter/meter_state.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kReadCounts = 0x18;
constexpr std::uint8_t kReadDecimalResult = 0x58;
constexpr ResultField kInDecimal{13, TextToFloat};

Reading ReadDecimalError(const UnitBus& bus, uint8_t position, const Bytes& channel = {}) {
    const UnitReply reply = bus.Ask(At(position), kReadDecimalResult, channel);
    return StatusAndResult(reply, kInDecimal, "0.0000", Options().ErrorFactor);
}

// The editions of 2020 and 2025 differ in the channel, and in the year in their log tags.
bool ReadErrorLogged(int year, char** text, uint8_t position, const Bytes& channel, int port) {
    const auto log_end = [&](std::string_view line) { DebugLogAt(2, Cat("Error_Read", year, "_end"), line); };
    const auto read = [&](const UnitBus& bus) {
        Reading error = ReadDecimalError(bus, position, channel);
        if (error.Ok) DebugLog(Cat("Err_read", year), error.Text);
        log_end(Cat("Merror:", error.Text, "|result:", error.Ok));
        return error;
    };
    DebugLogAt(2, Cat("Error_Read", year, "_Start"), Cat("meterno", position));
    return ReadText(text, port, read, [&] { log_end("comport open failed"); });
}

std::string MeterCount(const UnitReply& counts) { return counts.Trimmed(4, 9); }
std::string StdCount(const UnitReply& counts) { return counts.Trimmed(10, 19); }

// The host's variables, in kWh. Each is written as soon as it is known.
struct Energies {
    double& OfMeter;
    double& OfStandard;
};

double StdEnergy(double std_pulses) { return Finite(std_pulses / Meter().StdConst); }

// Position 0, the common board, has no meter.
bool DecodeEnergies(const UnitReply& counts, uint8_t position, double meter_const, Energies energies,
                    std::string_view failure_tag) {
    try {
        energies.OfMeter = position == 0 ? 0 : Finite(TextToFloat(MeterCount(counts)) / meter_const);
        energies.OfStandard = StdEnergy(TextToFloat(StdCount(counts)));
        return true;
    } catch (const ConversionError&) {
        DebugLog(failure_tag, Cat("Constant:", FormatFloat("0.000", meter_const),
                                  "GL_Stand_Const:", FormatFloat("0.000", Meter().StdConst)));
        return false;
    }
}

// The meter's first pulse only opens the gate. It is added, with its share of the standard pulses.
bool DecodeEnergiesWithFirstPulse(const UnitReply& counts, double meter_const, Energies energies) {
    double pulses = 0;
    double std_pulses = 0;
    const auto log = [&](std::string_view tag) {
        DebugLog(tag, Cat("p1:", FormatFloat("0.000", pulses), "p2:", FormatFloat("0.000", std_pulses)));
    };
    try {
        pulses = TextToFloat(MeterCount(counts));
        std_pulses = TextToFloat(StdCount(counts));
        const bool any = !RoundsToZero(pulses, 100);
        energies.OfMeter = Finite((any ? pulses + 1 : pulses) / meter_const);
        if (any) std_pulses = (pulses + 1) * std_pulses / pulses;
        energies.OfStandard = StdEnergy(std_pulses);
    } catch (const ConversionError&) {
        log("constpulse_read_withfirstpulse4");
        return false;
    }
    log("constpulse_read_withfirstpulse5");
    return true;
}

}  // namespace

void set_error_factor(double factor) {
    Guarded([&] { Options().ErrorFactor = factor; });
}

qk_bool Error_Read(char** text, uint8_t position, uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        if (Options().ErrFmt) return ReadDecimalError(bus, position);
        const UnitReply reply = bus.Ask(At(position), kReadResult);
        return StatusAndResult(reply, kInThousandths, "0.000", Options().ErrorFactor);
    });
}

qk_bool Error_Read2020(char** text, uint8_t position, uint8_t port) {
    return Guarded([&] { return ReadErrorLogged(2020, text, position, {}, port); });
}

qk_bool Error_Read2025(char** text, uint8_t position, uint8_t channel, uint8_t port) {
    return Guarded([&] { return ReadErrorLogged(2025, text, position, WrappedDigit(channel), port); });
}

qk_bool Error_Read2020_1(char** text, uint8_t position, uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        return StatusAndResult(bus.Ask(At(position), kReadResult), kInThousandths, "0.000");
    });
}

qk_bool ConstPulse_Read(double* meter_energy, double* std_energy, double meter_const, uint8_t position,
                        uint8_t port) {
    return Guarded([&] {
        const Energies energies{Out(meter_energy), Out(std_energy)};
        Finite(meter_const);
        const UnitReply counts = UnitBus{port}.Ask(At(position), kReadCounts);
        const std::string_view failure_tag = position == 0 ? "constpulse_read3" : "constpulse_read4";
        return counts && DecodeEnergies(counts, position, meter_const, energies, failure_tag);
    });
}

qk_bool ConstPulse_Read_withFirstPulse(double* meter_energy, double* std_energy, double meter_const,
                                       uint8_t position, uint8_t port) {
    return Guarded([&] {
        const Energies energies{Out(meter_energy), Out(std_energy)};
        Finite(meter_const);
        const UnitReply counts = UnitBus{port}.Ask(At(position), kReadCounts);
        if (!counts) return false;
        if (position != 0) return DecodeEnergiesWithFirstPulse(counts, meter_const, energies);
        return DecodeEnergies(counts, position, meter_const, energies, "constpulse_read_withfirstpulse3");
    });
}

qk_bool STD_Pulse_Read(double* std_pulses, uint8_t position, uint8_t port) {
    return Guarded([&] {
        double& out = Out(std_pulses);
        const UnitReply counts = UnitBus{port}.Ask(At(position), kReadCounts);
        if (counts) out = TextToFloat(StdCount(counts));
        return counts.Ok;
    });
}

qk_bool Count_Read(int32_t* count, uint8_t position, uint8_t port) {
    return Guarded([&] {
        int32_t& out = Out(count);
        const UnitBus bus{port};
        if (!bus) return false;
        out = 0;
        const UnitReply counts = bus.Ask(At(position), kReadCounts);
        if (counts) out = TextToInt(MeterCount(counts));
        return counts.Ok;
    });
}
