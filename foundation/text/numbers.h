// Numbers to text and back, and reals to integers. The host's locale plays no part in any of it.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace qkcom {

// A text that is no number, or a number that does not fit where it is to go. Unless something on the way
// gives it a meaning of its own, it ends the export with its failure result.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Leading blanks, a sign and decimal digits.
std::optional<std::int64_t> TryTextToInt64(std::string_view text);
std::optional<int> TryTextToInt(std::string_view text);
std::int64_t TextToInt64(std::string_view text);
int TextToInt(std::string_view text);

// A finite decimal number with "." and perhaps an exponent, blanks around it allowed.
std::optional<double> TryTextToFloat(std::string_view text);
double TextToFloat(std::string_view text);
inline double TextToFloatDef(std::string_view text, double fallback) {
    return TryTextToFloat(text).value_or(fallback);
}

// The shortest form within 15 significant digits: "0.5", "220", "1E-7", "1.5E20".
std::string FloatToText(double value);

// `value` in the shape of a mask such as "0.000", "000000" or "0.0##": a 0 is a digit that is always written,
// a # one that is left out when it is a leading or trailing zero. The whole part is never cut. Halves round
// away from zero on the value's 15-digit decimal form, and a zero has no sign.
std::string FormatFloat(std::string_view mask, double value);

// FloatToText, unless that is longer than the mask.
std::string FormatFloatIfLonger(std::string_view mask, double value);

// The nearest whole number, halves to the even one. For comparisons: it takes any value.
double RoundEven(double value);

// Whether `value`, counted in steps of 1 / `scale`, is none.
inline bool RoundsToZero(double value, double scale) { return RoundEven(value * scale) == 0; }

// The whole part of the value's 15-digit decimal form, for a scaled decimal number: 0.57 * 10000 is 5700,
// although the product of the doubles lies just below that. It takes any value.
double WholePart(double value);

// RoundEven and the cut towards zero, as integers. They throw when the result does not fit.
std::int64_t Round(double value);
std::int64_t Trunc(double value);

// `value` itself; throws for an infinity or a NaN.
double Finite(double value);

// `value` itself; throws unless it lies in [lowest, highest].
std::int64_t Within(std::int64_t value, std::int64_t lowest, std::int64_t highest);

// `value` as a narrower integer; throws when it does not fit.
template <std::integral To>
To Narrow(std::integral auto value) {
    if (!std::in_range<To>(value)) throw ConversionError(std::to_string(value) + " is out of range");
    return static_cast<To>(value);
}

}  // namespace qkcom
