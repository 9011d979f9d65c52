/*
 * Builds and takes apart frames byte by byte for the simulated instruments. `Field` lays a number
 * down high byte first, and the other number builders reorder its bytes or cut it to the one byte
 * of a sum; `Number` reads such a field back.
 */
#include "tests/sim/wire.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "platform/platform.h"

namespace sim {

Bytes Hex(std::string_view digits) {
    std::string packed{digits};
    std::erase(packed, ' ');
    if (packed.size() % 2 != 0) throw std::invalid_argument("half a byte in " + packed);
    Bytes bytes;
    for (std::size_t i = 0; i < packed.size(); i += 2) {
        bytes += Field(std::stoi(packed.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string Spell(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char byte : bytes) text += {' ', kDigits[byte / 16], kDigits[byte % 16]};
    return text.erase(0, 1);
}

std::uint32_t Number(std::string_view bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value * 256 + static_cast<unsigned char>(bytes.at(offset + i));
    }
    return value;
}

Bytes Field(std::uint64_t value, std::size_t size) {
    Bytes bytes(size, '\0');
    // Fills from the last byte, so what does not fit drops off at the top: 300 in one byte gives
    // 2C.
    for (; size > 0; value /= 256) bytes[--size] = static_cast<char>(value % 256);
    return bytes;
}

Bytes Single(double value) {
    const Bytes field = Field(std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
    return {field.rbegin(), field.rend()};
}

Bytes Long(std::int64_t value) {
    // 0x00012345 goes out as 23 45 00 01.
    const Bytes field = Field(value, 4);
    return field.substr(2) + field.substr(0, 2);
}

std::string Digits(double value, std::size_t count) {
    const std::string digits = std::string(count, '0') + std::to_string(std::llround(std::abs(value)));
    // -12.6 in 4 digits: the sign goes, 13 behind four zeros is 000013, and the last four are
    // 0013.
    return digits.substr(digits.size() - count);
}

// Where char is signed, a byte from 80h on adds a negative number; unsigned arithmetic wraps, and
// the remainder by 256 is still right.
Bytes Sum(std::string_view bytes) { return Field(std::accumulate(bytes.begin(), bytes.end(), 0U)); }

Bytes WithCrc(std::string_view bytes) {
    unsigned crc = 0xFFFF;
    for (const unsigned char byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) crc = crc / 2 ^ ((crc ^ byte >> bit) % 2) * 0xA001;
    }
    return Bytes{bytes} + Field(crc % 256) + Field(crc / 256);
}

bool HasCrc(std::string_view frame) {
    return frame.size() > 2 && WithCrc(frame.substr(0, frame.size() - 2)) == frame;
}

Bytes AfterPreamble(std::string_view bytes) {
    return {std::ranges::find_if(bytes, [](unsigned char byte) { return byte < 0xE0; }), bytes.end()};
}

double Seconds() { return std::chrono::duration<double>(qkcom::platform::Now()).count(); }

}  // namespace sim
