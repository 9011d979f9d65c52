#include "foundation/text/bytes.h"

#include <algorithm>

#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    throw ConversionError(Cat('"', digit, "\" is not a hex digit"));
}

std::uint32_t NumberAt(ByteView bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size() || bytes.size() - offset < size) {
        throw ConversionError("the data end too early");
    }
    std::uint32_t value = 0;
    for (const unsigned char byte : bytes.substr(offset, size)) value = value << 8 | byte;
    return value;
}

std::string TrimmedWithout(std::string_view text, std::string_view unwanted) {
    std::string rest{Trim(text)};
    std::erase_if(rest, [&](char c) { return unwanted.find(c) != std::string_view::npos; });
    return rest;
}

}  // namespace

Bytes BigEndian(std::int64_t value, int size) {
    Within(value, 0, (std::int64_t{1} << 8 * size) - 1);
    Bytes bytes;
    while (size-- > 0) bytes += static_cast<char>(ToByte(value >> 8 * size));
    return bytes;
}

int ByteAt(ByteView bytes, std::size_t offset) { return static_cast<int>(NumberAt(bytes, offset, 1)); }
int WordAt(ByteView bytes, std::size_t offset) { return static_cast<int>(NumberAt(bytes, offset, 2)); }
std::uint32_t DWordAt(ByteView bytes, std::size_t offset) { return NumberAt(bytes, offset, 4); }

Bytes Reversed(ByteView bytes) { return {bytes.rbegin(), bytes.rend()}; }

std::string ToHex(ByteView bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0xF];
    }
    return hex;
}

bool IsHex(std::string_view text) {
    return text.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    bytes.reserve(hex.size() / 2);
    for (; hex.size() >= 2; hex.remove_prefix(2)) bytes += static_cast<char>(HexToInt(hex.substr(0, 2)));
    return bytes;
}

std::int64_t HexToInt(std::string_view hex) {
    if (hex.empty() || hex.size() > 15) throw ConversionError(Cat('"', hex, "\" is not a valid number"));
    std::int64_t value = 0;
    for (const char digit : hex) value = value << 4 | HexDigit(digit);
    return value;
}

std::string HexToAscii(std::string_view hex) { return FromHex(TrimmedWithout(hex, " ")); }

std::string HexToChars(std::string_view hex) {
    std::string text = FromHex(TrimmedWithout(hex, " \r\n"));
    std::ranges::replace(text, '\0', '0');
    return text;
}

std::string AsciiToHex(std::string_view text) { return ToHex(Trim(text)); }

}  // namespace qkcom
