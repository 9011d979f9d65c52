// Exchanges with the error units, whose replies have a fixed length for each command. A reply is handed
// back as raw bytes from its kind byte on; nothing when there was no good one.
#pragma once

#include <optional>

#include "foundation/links/bus/bus_frame.h"
#include "foundation/serial/port_handle.h"

namespace qkcom {

// Three tries. A broadcast is written once and has an empty reply.
std::optional<Bytes> ErrUnit_SendFrame(const PortHandle& port, const Bytes& frame);

// For the clock-test board, which talks at 9600 baud whatever the bus does.
std::optional<Bytes> ErrUnit_SendClockFrame(const PortHandle& port, const Bytes& frame);

}  // namespace qkcom
