// Fields, searches and joins on 8-bit texts. Positions and field numbers count from 1, as the instruments'
// manuals do, and reaching beyond the end gives less text, never an error.
#pragma once

#include <algorithm>
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/numbers.h"

namespace qkcom {

// What a receive hands back when no complete reply came. Hosts know this text too.
inline constexpr char kRecvBad[] = "RECV_BAD";

constexpr bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

constexpr bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::ranges::any_of(parts, [&](std::string_view part) { return Contains(text, part); });
}

// IsOneOf(model, "RD-31", "RX-30"), IsOneOf(wiring, 2, 4, 6).
template <class T, class... Choices>
constexpr bool IsOneOf(const T& value, const Choices&... choices) {
    return ((value == choices) || ...);
}

// Also true for a partial reply, which ends in ":RECV_BAD".
constexpr bool IsRecvBad(std::string_view reply) { return Contains(reply, kRecvBad); }

// Without leading and trailing blanks and control characters. A view into `text`.
std::string_view Trim(std::string_view text);

// Only the ASCII letters change.
std::string UpperCase(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

std::string MidText(std::string_view text, std::size_t position, std::size_t count = std::string_view::npos);
std::string LeftText(std::string_view text, std::size_t count);
std::string RightText(std::string_view text, std::size_t count);

// The text from the first `head` on; all of it when there is none.
std::string FromFirst(std::string_view text, std::string_view head);

// Field `number`; empty when the text has fewer.
std::string GetSepField(std::string_view text, char separator, int number);
inline std::string GetCommaField(std::string_view text, int number) { return GetSepField(text, ',', number); }

// Takes the part before the first separator off `text`. Both halves lose their first line break.
std::string SplitHead(std::string& text, char separator);

// A lenient list: blanks and control characters separate items as well, and double quotes hold one together.
std::vector<std::string> SplitToArray(std::string_view text, char delimiter);

std::string Join(const std::vector<std::string>& items, std::string_view separator = ",");

// The value of `key` in "TAG:a=1;b=2;", or in a lone "a=1". An item without "=", such as an instrument's
// "OK", ends the search and is itself the result.
std::string GetKeyValue(std::string_view text, std::string_view key);

namespace detail {
template <class T>
void Append(std::string& text, const T& part) {
    if constexpr (std::same_as<T, bool>) {
        text += part ? "True" : "False";
    } else if constexpr (std::floating_point<T>) {
        text += FloatToText(part);
    } else if constexpr (std::integral<T> && !std::same_as<T, char>) {
        text += std::to_string(part);
    } else {
        text += part;
    }
}
}  // namespace detail

// Runs its arguments together: integers (bytes too) in decimal, reals as FloatToText, a bool as "True" or
// "False".
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string text;
    (detail::Append(text, parts), ...);
    return text;
}

}  // namespace qkcom
