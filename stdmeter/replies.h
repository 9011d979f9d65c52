// Receiving the replies of the standard meters, one function for each style. Failure is "RECV_BAD".
#pragma once

#include <cstddef>
#include <string>

#include "foundation/serial/port_handle.h"
#include "foundation/serial/receive.h"

namespace qkcom {

// The characters up to a ";". A reply of another length than expected is logged, and handed back all the
// same. With `answers`, which is given the characters, a reply that answers another command is passed over.
std::string RecvQn8626Reply(const PortHandle& port, std::size_t length, const Answers& answers = {});

// The first `length` characters of any reply. They must come within a second.
std::string RecvFixedLength(const PortHandle& port, std::size_t length);

// The same of a VLW or MTE reply, with "," for each CR.
std::string RecvAsciiReply(const PortHandle& port, std::size_t length);

// Exactly `count` A301 frames as hex text, each followed by ",". With `answers`, the segments that answer
// another request are passed over and not counted.
std::string RecvVg6422Segments(const PortHandle& port, int count, const Answers& answers = {});

// One frame of the RD-31 or RX-30 as hex text. "RECV_BAD" may stand behind a part of it: test with IsRecvBad.
// With `answers`, a frame that answers another request is passed over.
std::string RecvA6Frame(const PortHandle& port, const Answers& answers = {});

}  // namespace qkcom
