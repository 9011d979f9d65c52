// The bus of the error units and the boards. Every address on it acknowledges whatever it is told.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tests/sim/wire.h"

namespace sim {

struct BusCommand {
    int kind;
    int address;
    int command;
    Bytes data;
};

inline const Bytes kAck = "\x06";
inline const Bytes kNak = "\x15";

// A whole frame around `payload`: a reply's status and data, or a request's command and data.
Bytes BusFrame(int kind, int address, const Bytes& payload);

// Nothing unless length, sum and end are right. Knows the older layout that ends in CR too.
std::optional<BusCommand> ParseBusRequest(const Bytes& request);

class Bus : public Instrument {
public:
    Bytes Answer(const Bytes& request) override;
    double Lateness(const Bytes& request) const override;

    std::vector<BusCommand> heard;
    std::set<int> absent;        // addresses that stay silent
    std::map<int, double> late;  // addresses that answer so many seconds after they are asked

protected:
    // Carries out a command and gives the reply's payload. That of a broadcast is dropped.
    virtual Bytes Execute(const BusCommand& /*command*/) { return kAck; }
};

}  // namespace sim
