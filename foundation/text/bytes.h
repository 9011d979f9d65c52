// Raw bytes, and hex text: two upper-case digits a byte, the form in which most replies travel through the
// library and reach the host. A number that does not fit its field throws instead of wrapping.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/numbers.h"

namespace qkcom {

using Bytes = std::string;
using ByteView = std::string_view;

// `size` bytes of an unsigned number, the high byte first.
Bytes BigEndian(std::int64_t value, int size);

// Reals are refused here, so that the caller says how they round.
Bytes Byte(std::integral auto value) { return BigEndian(Narrow<std::int64_t>(value), 1); }
Bytes Word(std::integral auto value) { return BigEndian(Narrow<std::int64_t>(value), 2); }
Bytes DWord(std::integral auto value) { return BigEndian(Narrow<std::int64_t>(value), 4); }

// The low eight bits, for the few fields that are meant to wrap.
constexpr std::uint8_t ToByte(std::int64_t value) { return static_cast<std::uint8_t>(value); }

// The number at an offset counted from 0, the high byte first. They throw when the bytes end before it does.
int ByteAt(ByteView bytes, std::size_t offset);
int WordAt(ByteView bytes, std::size_t offset);
std::uint32_t DWordAt(ByteView bytes, std::size_t offset);

// For the fields that travel low byte first.
Bytes Reversed(ByteView bytes);

std::string ToHex(ByteView bytes);
std::string HexByte(std::integral auto value) { return ToHex(Byte(value)); }
std::string HexWord(std::integral auto value) { return ToHex(Word(value)); }

// Whether all its characters are hex digits, of either case.
bool IsHex(std::string_view text);

// Takes either case and ignores an odd last digit; throws for a character that is no hex digit.
Bytes FromHex(std::string_view hex);

// The value of one to fifteen hex digits; throws for anything else.
std::int64_t HexToInt(std::string_view hex);

// FromHex for hex text that may hold blanks.
std::string HexToAscii(std::string_view hex);

// HexToAscii that also skips line breaks, and turns the byte 00 into the character "0".
std::string HexToChars(std::string_view hex);

// ToHex of the trimmed text.
std::string AsciiToHex(std::string_view text);

}  // namespace qkcom
