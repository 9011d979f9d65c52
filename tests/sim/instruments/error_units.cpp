/*
 * Carries out the start and read commands that arrive over the bus. A start stores a Test for its
 * position; a read works out its answer from that Test, the position's meter and the standard's
 * constant as they stand at that moment, so no result is kept. Without a suitable start, a read
 * gives a blank result or zero counts.
 */
#include "tests/sim/instruments/error_units.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

constexpr int kCommonBoard = 0x41;
constexpr int kEveryone = 0xFF;
constexpr double kSecondsInDay = 86400;

enum Command {
    kStartErrorTest = 0x02,
    kReadThousandths = 0x03,
    kClear = 0x0C,
    kStartCounting = 0x15,
    kReadCounts = 0x18,
    kStartCycleCount = 0x27,
    kReadCycleCount = 0x28,
    kStartDailyError = 0x3F,
    kReadDecimal = 0x58,
};

double DecimalAt(const Bytes& data, std::size_t offset, std::size_t width) {
    return offset < data.size() ? std::atof(data.substr(offset, width).c_str()) : 0;
}

// Exactly `width` characters; dashes for what does not fit, as on a unit's display.
Bytes Fixed(double value, int width, int decimals = 0) {
    std::array<char, 16> text{};
    // snprintf returns the full length even when the text is cut short, so an overlong value is
    // noticed: 1234567 in six places has size 7 and becomes six dashes.
    const int size = std::snprintf(text.data(), text.size(), "%0*.*f", width, decimals, value);
    return std::isfinite(value) && size == width ? Bytes{text.data()} : Bytes(width, '-');
}

Bytes StatusAnd(std::optional<double> result, double scale, int width, int decimals) {
    // Both branches have the same length, so a reader can cut at fixed offsets: 0.5 with scale
    // 1000 and width 6 gives "1000500", no result gives "0" and six blanks.
    return result ? "1" + Fixed(*result * scale, width, decimals) : "0" + Bytes(width, ' ');
}

}  // namespace

Bytes ErrorUnits::Execute(const BusCommand& command) {
    const int position = command.address - kCommonBoard;
    const Bytes& data = command.data;
    switch (command.command) {
        case kReadThousandths: return StatusAnd(Result(position), 1000, 6, 0);
        case kReadDecimal: return StatusAnd(Result(position), 1, 9, 5);
        case kReadCounts: return PulseCounts(position);
        case kReadCycleCount: return ClockCounts(position);
        case kStartErrorTest:
            Start(command.address, {command.command, DecimalAt(data, 0, 4), DecimalAt(data, 4, 9)});
            break;
        case kStartCycleCount:
        case kStartDailyError:
            Start(command.address, {command.command, DecimalAt(data, 0, 6), DecimalAt(data, 6, 12)});
            break;
        case kStartCounting:
        // Leaves pulses at 0, which wipes out any earlier result of the position.
        case kClear: Start(command.address, {command.command}); break;
    }
    return kAck;
}

void ErrorUnits::Start(int address, const Test& test) {
    if (address != kEveryone) {
        tests_[address - kCommonBoard] = test;
        return;
    }
    // Reaches just the positions that have a meter now; one added later has no test until the next
    // start.
    for (const auto& [position, meter] : meters) tests_[position] = test;
}

// The error in percent, or the daily error in seconds. Fractions of a standard pulse count too.
std::optional<double> ErrorUnits::Result(int position) {
    const Test& test = tests_[position];
    // Zero pulses also cover a position that was never started, and keep the divisions below from
    // a zero divisor.
    if (!meters.contains(position) || test.pulses == 0) return std::nullopt;
    if (test.command != kStartErrorTest) {
        return (test.expected / ReferenceCycles(position) - 1) * kSecondsInDay;
    }
    const MeterUnderTest& meter = meters[position];
    // With 12 pulses at 1200 per kWh and an error of 1, the true energy is 0.01 / 1.01 kWh. At
    // 1,000,000 standard pulses per kWh about 9901 pass; against 10000 expected the result is 1
    // percent.
    const double true_energy = test.pulses / meter.constant / (1 + meter.error / 100);
    return (test.expected / (true_energy * std_const_()) - 1) * 100;
}

Bytes ErrorUnits::PulseCounts(int position) {
    const double counted = tests_[position].command == kStartCounting ? energy : 0;
    const auto meter = meters.find(position);
    const double per_kwh =
        meter == meters.end() ? 0 : meter->second.constant * (1 + meter->second.error / 100);
    return Fixed(counted * per_kwh, 6) + Fixed(counted * std_const_(), 10);
}

Bytes ErrorUnits::ClockCounts(int position) {
    if (!meters.contains(position) || tests_[position].command != kStartCycleCount) return Bytes(18, '0');
    return Fixed(tests_[position].pulses, 6) + Fixed(ReferenceCycles(position), 12);
}

double ErrorUnits::ReferenceCycles(int position) {
    // Indexing adds a default meter where there is none, so callers check the position first.
    const MeterUnderTest& meter = meters[position];
    return tests_[position].pulses / (meter.clock_hz * (1 + meter.daily_error / kSecondsInDay)) *
           reference_hz;
}

}  // namespace sim
