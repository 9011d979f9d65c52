// The encrypted envelope in which newer sources want their frames:
//
//     B2  type  length (2)  seed  cipher ...  CRC (2)
//
// Type 1 carries the key exchange under the firmware's key, type 2 register traffic under the session key.
#pragma once

#include <optional>
#include <string>

#include "foundation/serial/port_handle.h"
#include "foundation/text/bytes.h"

namespace qkcom {

enum class EnvelopeType { KeyExchange = 1, Registers = 2 };

// Nothing while there is no key.
std::optional<Bytes> BuildB2Frame(EnvelopeType type, ByteView plain);

// The plain bytes of a whole envelope; empty when its length is wrong or there is no key.
Bytes DecodeB2Frame(EnvelopeType type, ByteView envelope);

// The key exchange; nothing when it failed. The source may hand out an empty key.
std::optional<std::string> FetchSessionKey(const PortHandle& port);

}  // namespace qkcom
