// The number formats of the instruments' frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qkcom {

// A QN field, "A0030220000" for 220: quantity letter, unit flag, sign, decimal places, one unused character
// and six digits. The unit flag means milli for the currents D, E and F, and kilo for everything else.
double DecodeQnNumberField(std::string_view field);

// The same for replies in which the unit flag always means milli.
double DecodeQnNumberFieldMilli(std::string_view field);

// A field of the A3-frame meters, "0300220000" for 220: sign of the exponent, exponent, sign, and seven
// digits in millionths. Any other length is 0.
double DecodeTenCharNumber(std::string_view field);

// A field of the single-phase QN meters, "Xn0022000" for -2.2: a letter, "n" for minus, ten-thousandths.
double DecodeNTaggedNumber(std::string_view field);

// Hex digits whose top bit is a sign in front of the magnitude: "8005" is -5.
std::int64_t SignMagnitudeHexToInt(std::string_view hex);

// The content of a field of `bits` bits that takes both signed and unsigned numbers: -1 and 255 are both FFh
// in eight. Throws for a value that fits as neither.
std::int64_t TwosComplement(std::int64_t value, int bits);

// An IEEE single, the low byte first: 1.0 is "0000803F". SingleToHex throws for what no single can hold;
// HexToSingleBits fills a short text with zeros.
std::string SingleToHex(double value);
float HexToSingleBits(std::string_view hex);

// The float of the RD-31 and RX-30, "075C0000" for 220: a signed exponent byte, a sign bit, and 23 fraction
// bits behind a hidden 1. The first reader takes a negative mantissa as two's complement, the second as sign
// and magnitude. The format has no zero: FloatToDevFloatHex throws for it and whatever else it cannot hold.
float DeviceFloatToSingle(std::string_view hex);
double DevFloatHexToFloat(std::string_view hex);
std::string FloatToDevFloatHex(double value);

// The bits of each byte as "0" and "1", the lowest bit first: the order of a switch board's channels.
std::string HexToBinStr(std::string_view hex);

// Harmonic records (channel, order, angle and content in hundredths; six bytes each) as
// "Ib:time=2,angle=2.50,percent=1.00;".
std::string FormatHarmonicList(std::string_view hex);

}  // namespace qkcom
