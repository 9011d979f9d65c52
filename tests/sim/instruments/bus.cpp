/*
 * Turns a request into a command for the instruments on a shared bus and frames their reply.
 * ParseBusRequest accepts two frame formats, told apart by their ending, and checks a frame by
 * rebuilding it. Answers go out in the newer format, after two FE bytes.
 */
#include "tests/sim/instruments/bus.h"

namespace sim {
namespace {

constexpr int kEveryone = 0xFF;

}  // namespace

Bytes BusFrame(int kind, int address, const Bytes& payload) {
    // The length counts the whole frame: two payload bytes give 7. The sum covers the payload
    // alone, whereas the older format also sums its length byte.
    return Field(kind) + Field(address) + Field(payload.size() + 5) + payload + Sum(payload) + Hex("17");
}

std::optional<BusCommand> ParseBusRequest(const Bytes& request) {
    const Bytes frame = AfterPreamble(request);
    const bool older = frame.ends_with(Hex("17 0D"));
    const std::size_t tail = older ? 3 : 2;
    // Guarantees at least one payload byte, the command code that byte(3) and substr(1) below rely
    // on.
    if (frame.size() < 4 + tail) return std::nullopt;

    const auto byte = [&](std::size_t offset) { return static_cast<int>(Number(frame, offset)); };
    const Bytes payload = frame.substr(3, frame.size() - 3 - tail);
    const Bytes counted = Field(payload.size() + 2) + payload;
    const Bytes expected = older ? frame.substr(0, 2) + counted + Sum(counted) + Hex("17 0D")
                                 : BusFrame(byte(0), byte(1), payload);
    if (frame != expected) return std::nullopt;
    return BusCommand{byte(0), byte(1), byte(3), payload.substr(1)};
}

Bytes Bus::Answer(const Bytes& request) {
    const std::optional<BusCommand> command = ParseBusRequest(request);
    if (!command || absent.contains(command->address)) return {};
    heard.push_back(*command);
    const Bytes payload = Execute(*command);
    // A command to everyone is recorded and carried out but gets no reply.
    if (command->address == kEveryone || payload.empty()) return {};
    return Hex("FE FE") + BusFrame(command->kind, command->address, payload);
}

double Bus::Lateness(const Bytes& request) const {
    const std::optional<BusCommand> command = ParseBusRequest(request);
    // An unreadable request or an address without an entry has no delay.
    const auto delay = command ? late.find(command->address) : late.end();
    return delay == late.end() ? 0 : delay->second;
}

}  // namespace sim
