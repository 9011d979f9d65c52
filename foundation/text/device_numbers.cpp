#include "foundation/text/device_numbers.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "foundation/text/bytes.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kFractionBits = 23;
constexpr std::uint32_t kHiddenOne = 1U << kFractionBits;

bool FlagAt(std::string_view field, std::size_t position) { return MidText(field, position, 1) == "1"; }

double PowerOfTenAt(std::string_view field, std::size_t position) {
    constexpr std::array kPowers{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return kPowers.at(TextToInt(MidText(field, position, 1)));
}

double QnScale(std::string_view field, double unit) {
    return (FlagAt(field, 2) ? unit : 1) * (FlagAt(field, 3) ? -1 : 1) / PowerOfTenAt(field, 4);
}

struct DeviceFloat {
    int exponent;
    bool negative;
    std::uint32_t fraction;
};

DeviceFloat SplitDeviceFloat(std::string_view hex) {
    const std::uint32_t bits = DWordAt(HexToAscii(hex), 0);
    return {static_cast<std::int8_t>(bits >> 24), (bits & kHiddenOne) != 0, bits % kHiddenOne};
}

}  // namespace

double DecodeQnNumberField(std::string_view field) {
    const double scale = QnScale(field, IsOneOf(LeftText(field, 1), "D", "E", "F") ? 0.001 : 1000);
    // The last field of a reply can end in its terminator instead of a sixth digit.
    return scale * TextToFloatDef(MidText(field, 6, 6), TextToFloatDef(MidText(field, 6, 5), 0));
}

double DecodeQnNumberFieldMilli(std::string_view field) {
    return QnScale(field, 0.001) * TextToFloatDef(MidText(field, 6, 6), 0);
}

double DecodeTenCharNumber(std::string_view field) {
    if (field.size() != 10) return 0;
    // TextToInt would let a sign or blanks pass in front of the digits.
    if (field[3] < '0') throw ConversionError(Cat('"', field, "\" is not a number"));
    const double digits = TextToInt(MidText(field, 4)) * (FlagAt(field, 3) ? -1 : 1);
    const double power = PowerOfTenAt(field, 2);
    return (FlagAt(field, 1) ? digits / power : digits * power) / 1e6;
}

double DecodeNTaggedNumber(std::string_view field) {
    const std::string rest = MidText(field, 2);
    const bool negative = Contains(rest, "n");
    const std::int64_t digits = TryTextToInt64(negative ? rest.substr(rest.find('n') + 1) : rest).value_or(0);
    return static_cast<double>(digits) / (negative ? -10000 : 10000);
}

std::int64_t SignMagnitudeHexToInt(std::string_view hex) {
    const std::int64_t value = HexToInt(hex);
    const std::int64_t sign_bit = std::int64_t{1} << (4 * hex.size() - 1);
    return value >= sign_bit ? sign_bit - value : value;
}

std::int64_t TwosComplement(std::int64_t value, int bits) {
    const std::int64_t modulus = std::int64_t{1} << bits;
    return Within(value, -modulus / 2, modulus - 1) & (modulus - 1);
}

std::string SingleToHex(double value) {
    if (!(std::abs(value) <= std::numeric_limits<float>::max())) {
        throw ConversionError(Cat(value, " is out of range"));
    }
    return ToHex(Reversed(DWord(std::bit_cast<std::uint32_t>(static_cast<float>(value)))));
}

float HexToSingleBits(std::string_view hex) {
    std::string digits{hex};
    digits.resize(8, '0');
    return std::bit_cast<float>(DWordAt(Reversed(FromHex(digits)), 0));
}

float DeviceFloatToSingle(std::string_view hex) {
    auto [exponent, negative, fraction] = SplitDeviceFloat(hex);
    if (negative && fraction == 0) ++exponent;
    if (negative) fraction = (kHiddenOne - fraction) % kHiddenOne;
    const std::uint32_t biased_exponent = ToByte(exponent + 127);
    return std::bit_cast<float>(std::uint32_t{negative} << 31 | biased_exponent << kFractionBits | fraction);
}

double DevFloatHexToFloat(std::string_view hex) {
    const auto [exponent, negative, fraction] = SplitDeviceFloat(hex);
    return std::ldexp(kHiddenOne + fraction, exponent - kFractionBits) * (negative ? -1 : 1);
}

std::string FloatToDevFloatHex(double value) {
    const int exponent = Narrow<int>(Within(Trunc(std::logb(value)), INT8_MIN, INT8_MAX));
    const std::int64_t fraction = Trunc(std::ldexp(std::abs(value), kFractionBits - exponent)) - kHiddenOne;
    return ToHex(Byte(ToByte(exponent)) + BigEndian((value < 0 ? kHiddenOne : 0) + fraction, 3));
}

std::string HexToBinStr(std::string_view hex) {
    std::string bits;
    for (const unsigned char byte : FromHex(hex)) {
        for (int bit = 0; bit < 8; ++bit) bits += (byte >> bit & 1) != 0 ? '1' : '0';
    }
    return bits;
}

std::string FormatHarmonicList(std::string_view hex) {
    constexpr std::size_t kRecordDigits = 12;
    constexpr std::array kLabels{"Ua:", "Ia:", "Ub:", "Ib:", "Uc:", "Ic:", "Ia1:", "Ib1:", "Ic1:"};
    std::string list;
    for (; hex.size() >= kRecordDigits; hex.remove_prefix(kRecordDigits)) {
        const Bytes record = FromHex(hex.substr(0, kRecordDigits));
        const std::size_t channel = ByteAt(record, 0);
        list += Cat(channel < kLabels.size() ? kLabels[channel] : "", "time=", ByteAt(record, 1),
                    ",angle=", FormatFloat("0.00", WordAt(record, 2) / 100.0),
                    ",percent=", FormatFloat("0.00", WordAt(record, 4) / 100.0), ';');
    }
    return list;
}

}  // namespace qkcom
