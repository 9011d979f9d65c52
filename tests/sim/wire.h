// Bytes as the simulated instruments see them. Nothing here calls the library's own builders: a mistake
// that both sides shared would cancel out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sim {

using Bytes = std::string;

// "B1 03 00 00" or "B1030000" to bytes, and back with blanks.
Bytes Hex(std::string_view digits);
std::string Spell(std::string_view bytes);

// An unsigned number of `size` bytes, the high byte first.
std::uint32_t Number(std::string_view bytes, std::size_t offset, std::size_t size = 1);
Bytes Field(std::uint64_t value, std::size_t size = 1);

// An IEEE single, the low byte first.
Bytes Single(double value);

// The low word first.
Bytes Long(std::int64_t value);

// The last `count` decimal digits of a magnitude, rounded to a whole number.
std::string Digits(double value, std::size_t count);

// The byte sum modulo 256, as one byte.
Bytes Sum(std::string_view bytes);

// With its CRC-16/MODBUS behind it.
Bytes WithCrc(std::string_view bytes);
bool HasCrc(std::string_view frame);

// From the first byte below E0h on.
Bytes AfterPreamble(std::string_view bytes);

// The platform's clock: virtual in the tests, real on pseudo-terminals.
double Seconds();

class Instrument {
public:
    virtual ~Instrument() = default;

    // Hears what was written to its line in one go. Empty when that is not for it, or it stays silent.
    virtual Bytes Answer(const Bytes& request) = 0;

    // The seconds by which its answer to `request` comes later than the line's own replies.
    virtual double Lateness(const Bytes& /*request*/) const { return 0; }

    // The settings that it talks at, when a test gives it some: a frame written at others reaches it
    // garbled. Without, it hears every frame as written.
    std::optional<qkcom::platform::LineSettings> listens_at;
};

}  // namespace sim
