// The error units, each with a meter of known error in front of it. Like the real ones they know neither
// constant: they compare the standard pulses that truly pass with the count that they were sent, so a wrong
// count shows as a wrong result. A measurement is complete as soon as it is started.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "tests/sim/instruments/bus.h"

namespace sim {

struct MeterUnderTest {
    double constant = 1200;  // pulses per kWh
    double error = 0;        // percent
    double clock_hz = 1;     // nominal
    double daily_error = 0;  // seconds that its clock gains in a day
};

class ErrorUnits : public Bus {
public:
    // The true constant of the standard meter, in pulses per kWh. It is asked at every read.
    explicit ErrorUnits(std::function<double()> std_const) : std_const_(std::move(std_const)) {}
    explicit ErrorUnits(double std_const) : ErrorUnits([=] { return std_const; }) {}

    std::map<int, MeterUnderTest> meters;  // by position; a unit without a meter never has a result
    double energy = 0;                     // kWh, between the start of a count and its read
    double reference_hz = 50000;

protected:
    Bytes Execute(const BusCommand& command) override;

private:
    struct Test {
        int command = 0;  // that started it
        double pulses = 0;
        double expected = 0;  // standard pulses, or reference cycles
    };

    void Start(int address, const Test& test);
    std::optional<double> Result(int position);
    Bytes PulseCounts(int position);
    Bytes ClockCounts(int position);
    double ReferenceCycles(int position);

    std::function<double()> std_const_;
    std::map<int, Test> tests_;
};

}  // namespace sim
