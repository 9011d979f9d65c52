// The addresses and data fields of bus commands. With Byte and Word, these spell every frame's data:
//
//     Digits(4, pulses) + Digit(channel) + Word(period)
#pragma once

#include <cstdint>

#include "foundation/links/bus/bus_frame.h"

namespace qkcom {

// The address of a meter position. Position 0 is the common board, and 190 wraps to the broadcast address.
constexpr std::uint8_t At(std::int64_t position, std::uint8_t base = kCommonBoard) {
    return ToByte(base + position);
}

// For the commands in which position 0 stands for all.
constexpr std::uint8_t AtOrAll(std::int64_t position, std::uint8_t base = kCommonBoard) {
    return position == 0 ? kBroadcast : At(position, base);
}

// The character 30h + `value`, so 10 is ":". Throws outside 0 to 207.
Bytes Digit(std::int64_t value);

// The low byte of 30h + `value`: the error units' selectors are never refused.
Bytes WrappedDigit(std::int64_t value);

// In decimal, with as many digits as it takes and "-" when negative.
Bytes Decimal(std::int64_t value);

// Rounded to a whole number and filled with zeros to at least `width` digits; a longer number makes the
// frame longer. Throws when `value` is not finite.
Bytes Digits(std::size_t width, double value);

// The carrier channels count from "0", but there is no "3": channel 4 is "4".
constexpr std::int64_t CarrierChannelCode(std::int64_t channel) {
    return channel < 4 ? channel - 1 : channel;
}

}  // namespace qkcom
