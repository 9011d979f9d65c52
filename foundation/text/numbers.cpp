#include "foundation/text/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kSignificantDigits = 15;

template <class Number>
std::optional<Number> Parse(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    Number value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

template <class Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    return Parse<Integer>(text.substr(std::min(text.find_first_not_of(" \t"), text.size())));
}

template <class Number>
Number Required(std::optional<Number> number, std::string_view text) {
    if (!number) throw ConversionError(Cat('"', text, "\" is not a valid number"));
    return *number;
}

// A magnitude as decimal digits, of which the first `point` stand before the decimal point.
struct Decimal {
    std::string digits;
    int point = 0;

    explicit Decimal(double value) {
        std::array<char, 32> buffer{};  // d.dddddddddddddde+xx
        std::to_chars(buffer.data(), &buffer.back(), std::abs(value), std::chars_format::scientific,
                      kSignificantDigits - 1);
        const std::string_view text = buffer.data();
        digits = Cat(text[0], text.substr(2, kSignificantDigits - 1));
        point = TextToInt(text.substr(kSignificantDigits + 2)) + 1;
    }

    // Leaves exactly `decimals` digits behind the point and at least one before it.
    void RoundTo(int decimals) {
        const int leading_zeros = std::max(1, 1 - point);  // also the room for a carry
        digits.insert(0, leading_zeros, '0');
        point += leading_zeros;
        digits.resize(point + decimals + 1, '0');
        bool carry = digits.back() >= '5';
        digits.pop_back();
        for (auto digit = digits.rbegin(); carry; ++digit) {
            carry = *digit == '9';
            *digit = carry ? '0' : static_cast<char>(*digit + 1);
        }
    }
};

std::string NonFiniteText(double value) { return std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf"; }

std::string FixedPoint(bool negative, Decimal number, std::size_t whole_digits, std::size_t least_decimals,
                       std::size_t most_decimals) {
    number.RoundTo(static_cast<int>(most_decimals));
    std::string whole = number.digits.substr(0, number.point);
    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.size() < whole_digits) whole.insert(0, whole_digits - whole.size(), '0');
    std::string fraction = number.digits.substr(number.point);
    while (fraction.size() > least_decimals && fraction.back() == '0') fraction.pop_back();
    const bool is_zero = number.digits.find_first_not_of('0') == std::string::npos;
    return Cat(negative && !is_zero ? "-" : "", whole, fraction.empty() ? "" : ".", fraction);
}

std::int64_t WholeToInteger(double whole) {
    if (!(whole >= -0x1p63 && whole < 0x1p63)) throw ConversionError(Cat(whole, " is out of range"));
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::optional<std::int64_t> TryTextToInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }
std::optional<int> TryTextToInt(std::string_view text) { return ParseInteger<int>(text); }
std::int64_t TextToInt64(std::string_view text) { return Required(TryTextToInt64(text), text); }
int TextToInt(std::string_view text) { return Required(TryTextToInt(text), text); }

std::optional<double> TryTextToFloat(std::string_view text) {
    const std::optional<double> value = Parse<double>(Trim(text));
    return value && std::isfinite(*value) ? value : std::nullopt;
}

double TextToFloat(std::string_view text) { return Required(TryTextToFloat(text), text); }

std::string FloatToText(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    Decimal number{value};
    const int exponent = number.point - 1;
    const bool scientific = exponent < -5 || exponent >= kSignificantDigits;
    if (scientific) number.point = 1;
    const std::string text = FixedPoint(value < 0, number, 1, 0, kSignificantDigits - number.point);
    return scientific ? Cat(text, 'E', exponent) : text;
}

std::string FormatFloat(std::string_view mask, double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const std::string whole = GetSepField(mask, '.', 1);
    const std::string fraction = GetSepField(mask, '.', 2);
    return FixedPoint(value < 0, Decimal{value}, std::ranges::count(whole, '0'),
                      std::ranges::count(fraction, '0'), fraction.size());
}

std::string FormatFloatIfLonger(std::string_view mask, double value) {
    const std::string general = FloatToText(value);
    return general.size() > mask.size() ? FormatFloat(mask, value) : general;
}

double RoundEven(double value) { return std::nearbyint(value); }
double WholePart(double value) { return std::trunc(TextToFloatDef(FloatToText(value), value)); }
std::int64_t Round(double value) { return WholeToInteger(RoundEven(value)); }
std::int64_t Trunc(double value) { return WholeToInteger(std::trunc(value)); }

double Finite(double value) {
    if (!std::isfinite(value)) throw ConversionError(Cat(value, " is not a finite number"));
    return value;
}

std::int64_t Within(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    if (value < lowest || value > highest) throw ConversionError(Cat(value, " is out of range"));
    return value;
}

}  // namespace qkcom
