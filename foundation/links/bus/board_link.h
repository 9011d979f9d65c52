// Exchanges with the boards on the error-unit bus. They use the error units' frame, but their replies have
// any length and are known by their own length byte and sum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/links/bus/bus_frame.h"
#include "foundation/serial/port_registry.h"

namespace qkcom {

// Preambles, as hex text. Which one a board wakes up on differs from command to command.
inline constexpr std::string_view kFourFE = "FEFEFEFE";
inline constexpr std::string_view kFiveFE = "FEFEFEFEFE";
inline constexpr std::string_view kFiveFD = "FDFDFDFDFD";

struct BoardReply {
    bool Ok = false;
    // Hex text from the kind byte on. Empty for a broadcast and for a port that did not open; after a failed
    // exchange the failure text of HexStrRecvQZ.
    std::string Hex{};

    explicit operator bool() const { return Ok; }
};

// Three tries on the error-unit port, which also becomes the source's while that has none. A broadcast is
// written twice, 0.1 s apart.
BoardReply BoardCommand(int port_no, std::string_view preamble, const BusRequest& request);

// The same without touching the device slots.
BoardReply BoardCommandByIndex(int port_no, std::string_view preamble, const BusRequest& request,
                               std::string_view settings = Ports().ErrUnitPortSetting);

// BoardCommandByIndex with a single try. A broadcast is written once and, unanswered, is false.
BoardReply BoardCommandOnce(int port_no, std::string_view preamble, const BusRequest& request);

}  // namespace qkcom
