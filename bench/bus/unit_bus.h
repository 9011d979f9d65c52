// Commands over the error-unit link, which the older switch-board commands use too. One frame is one call:
//
//     ErrUnit_SendCommand(port, At(2), 0x11, Digit(1))    FE FE FE FE FE 01 43 07 11 31 42 17
#pragma once

#include <cstdint>
#include <string>

#include "bench/bus/fields.h"
#include "foundation/serial/port_handle.h"

namespace qkcom {

struct UnitReply {
    bool Ok = false;
    // From the kind byte on. Empty for a broadcast and for a port that did not open; "RECV_BAD" after a
    // failed exchange.
    Bytes Raw{};

    explicit operator bool() const { return Ok; }

    // The bytes `first` to `last`, counted from 1 at the kind byte; fewer when the reply ends before.
    Bytes Field(std::size_t first, std::size_t last) const;
    std::string Trimmed(std::size_t first, std::size_t last) const;

    // Byte 4: the acknowledgement, a status character or the first of the data.
    Bytes Status() const { return Field(4, 4); }
};

// The error-unit port, held for the frames of one export. False when it did not open; a send then fails.
class UnitBus {
public:
    explicit UnitBus(int port_no);

    // The port that an earlier call has left in the error-unit slot, at the units' settings whoever used it
    // last.
    static UnitBus InItsSlot();

    explicit operator bool() const { return static_cast<bool>(port_); }
    const PortHandle& Port() const { return port_; }

    // Three tries. A broadcast is written once, and is true once written.
    UnitReply Send(std::uint8_t address, std::uint8_t command, const Bytes& data = {}) const;
    UnitReply SendFrame(const Bytes& frame) const;

    // A read. The link writes a frame to the broadcast address once and awaits nothing, since no unit may
    // answer there; so a read there fails.
    UnitReply Ask(std::uint8_t address, std::uint8_t command, const Bytes& data = {}) const;

    // Nobody acknowledges a broadcast, so some are sent again after `pause` seconds. The second one counts.
    UnitReply BroadcastTwice(double pause, std::uint8_t command, const Bytes& data = {}) const;

    // Switches the port to 9600 baud, and leaves it so.
    UnitReply SendToClockBoard(std::uint8_t command, const Bytes& data = {}) const;

private:
    UnitBus() = default;

    PortHandle port_;
};

inline UnitReply ErrUnit_SendCommand(int port_no, std::uint8_t address, std::uint8_t command,
                                     const Bytes& data = {}) {
    return UnitBus{port_no}.Send(address, command, data);
}

}  // namespace qkcom
