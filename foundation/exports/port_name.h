// What the exports share that name their port by a text, "COM3", and return an integer for a Boolean.
#pragma once

#include <cstdint>

#include "foundation/exports/boundary.h"
#include "foundation/text/bytes.h"
#include "foundation/text/text.h"

namespace qkcom {

inline constexpr std::int32_t kPortNameSuccess = -1;
inline constexpr std::int32_t kPortNameFailure = 2;

// The low byte of the number behind the first three characters, whatever those are. Throws when there is
// none.
inline int PortNumberOf(const char* port_name) { return ToByte(TextToInt(MidText(Text(port_name), 4))); }

// Guarded for this family: `body` says whether it succeeded.
std::int32_t GuardedPortNameCall(auto&& body) noexcept {
    return Guarded(body) ? kPortNameSuccess : kPortNameFailure;
}

}  // namespace qkcom
