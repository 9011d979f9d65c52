// The pure helpers for texts and numbers, by table.
#include <cmath>

#include "foundation/text/angles.h"
#include "foundation/text/bytes.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/intervals.h"
#include "foundation/text/text.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

// 1.005 is stored slightly below itself in binary, yet gives 1.01, since the decimal form is
// rounded. Digits before the point that exceed the mask are kept, and a negative that rounds to
// zero loses its minus.
TEST(Numbers, MasksRoundHalvesAwayOnTheDecimalForm) {
    const struct {
        const char* mask;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -2.675, "-2.68"},
        {"0.000", -0.0004, "0.000"},
        {"0.0", 99.95, "100.0"},
        {"0.000", 0.0005, "0.001"},
        {"0.00", 1e-300, "0.00"},
        {"0000", 2.5, "0003"},
        {"0000", 12345, "12345"},
        {"0000", -5, "-0005"},
        {"000.000", 57.735, "057.735"},
        {"0.000####", 1.5, "1.500"},
        {"0.000####", 0.123456789, "0.1234568"},
        {"0.###", 2, "2"},
        {"0", 1e17, "100000000000000000"},
    };
    for (const auto& [mask, value, text] : cases) EXPECT_EQ(FormatFloat(mask, value), text);
}

TEST(Numbers, GeneralFormHasFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {7, "7"},
        {0.1 + 0.2, "0.3"},
        {-1.0 / 3, "-0.333333333333333"},
        {0.00001, "0.00001"},
        {1e-7, "1E-7"},
        {1.5e20, "1.5E20"},
        {123456789012345, "123456789012345"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToText(value), text);
    // The mask applies only where it shortens: 1.25 is not padded.
    EXPECT_EQ(FormatFloatIfLonger("0.0000", 1.25), "1.25");
    EXPECT_EQ(FormatFloatIfLonger("0.0000", 1.234567), "1.2346");
}

TEST(Numbers, OnlyWholeTextsConvert) {
    EXPECT_EQ(TryTextToFloat(" +1.5E2\r"), 150);
    EXPECT_EQ(TryTextToFloat("-.5"), -0.5);
    for (const char* text : {"", "1,5", "1.5x", "+-1", "nan", "inf", "1e999", "0x10"}) {
        EXPECT_FALSE(TryTextToFloat(text)) << text;
    }
    EXPECT_EQ(TryTextToInt(" -007"), -7);
    for (const char* text : {"", "1.0", "2147483648", "- 1"}) EXPECT_FALSE(TryTextToInt(text)) << text;
}

TEST(Numbers, FieldsRoundToEvenAndNeverWrap) {
    // Round takes halves to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike the masks.
    EXPECT_EQ(Word(Round(2.5)) + Byte(Round(3.5)) + DWord(0xFFFFFFFE), Hex("0002 04 FFFFFFFE"));
    EXPECT_THROW(Word(65536), ConversionError);
    EXPECT_THROW(Byte(-1), ConversionError);
    EXPECT_THROW(Round(NAN), ConversionError);
    EXPECT_THROW(Trunc(0x1p63), ConversionError);
    EXPECT_THROW(WordAt("x", 0), ConversionError);
    EXPECT_THROW(FromHex("0G"), ConversionError);
}

TEST(Text, Fields) {
    EXPECT_EQ(GetCommaField("a,b,c", 3) + GetCommaField("a,b,c", 4) + GetCommaField("a,b,c", 0), "ca");
    EXPECT_EQ(MidText("abc", 3, 9) + MidText("abc", 9, 1) + RightText("xy", 5), "cxy");
    // A blank separates like a comma, a quoted field keeps its comma, and a comma at the end
    // leaves an empty last field.
    EXPECT_THAT(SplitToArray(" 1, 2 3,,\"a,\"\"b\",", ','), ElementsAre("1", "2", "3", "", "a,\"b", ""));
    EXPECT_EQ(HexToChars(" 41 00\r\n42"), "A0B");
    EXPECT_EQ(HexToAscii("41 00 4"), std::string("A\0", 2));

    // The value ends at a second =, names differ by case, and a bare OK is returned itself before
    // B is reached.
    const std::pair<const char*, const char*> values_of_b[] = {
        {"TAG:A=1;\r\nB=2=3;", "2"}, {"A=1;B=2", ""}, {"B=5", "5"},
        {"A=1;OK;B=2;", "OK"},       {"b=2;", ""},    {"B", ""},
    };
    for (const auto& [text, value] : values_of_b) EXPECT_EQ(GetKeyValue(text, "B"), value) << text;
}

TEST(Intervals, TableGivesItsFirstMatch) {
    // A square bracket includes its bound and a parenthesis excludes it, so 1 belongs to the first
    // interval. Bounds have a small tolerance: 10.00000001 still counts as 10, while 1.0000001 is
    // past 1. No match gives -1, a value that is no number -2.
    const char* table = "[0;1]=1,(1;10]=10,(10;100)=100,[200;300]=x,";
    const std::pair<double, double> cases[] = {{0, 1},    {1, 1},    {1.0000001, 10}, {10.00000001, 10},
                                               {99, 100}, {100, -1}, {250, -2},       {-0.1, -1}};
    for (const auto& [x, value] : cases) EXPECT_EQ(LookupByRange(x, table), value) << x;
    EXPECT_EQ(LookupByRange(1, ""), 0);
    EXPECT_TRUE(InIntervalSpec(5, "(1,10]"));
    EXPECT_FALSE(InIntervalSpec(5, "1;10]"));
}

TEST(Angles, ComeIntoOneTurn) {
    EXPECT_EQ(NormalizeAngle360(-360), 0);
    // 359.999 is near enough to a full turn to become 0.
    EXPECT_EQ(NormalizeAngle360(359.999), 0);
    EXPECT_EQ(NormalizeAngle360(-750), 330);
    EXPECT_EQ(NormalizeAngle180(190), -170);
    EXPECT_EQ(NormalizeAngle180(-180), 180);
    EXPECT_EQ(AngleToPercent(270), -25);
}

TEST(DeviceNumbers, DecimalFields) {
    const std::pair<double, double> cases[] = {
        {DecodeQnNumberField("A0130220000"), -220},
        {DecodeQnNumberField("D1040012345"), 0.0012345},
        {DecodeQnNumberField("P1040012345"), 1234.5},
        {DecodeQnNumberField("A001012345;"), 1234.5},
        {DecodeQnNumberFieldMilli("P1040012345"), 0.0012345},
        {DecodeTenCharNumber("0310220000"), -220},
        {DecodeTenCharNumber("1300220000"), 0.00022},
        {DecodeTenCharNumber("030022000"), 0},
        {DecodeNTaggedNumber("X0022000"), 2.2},
        {DecodeNTaggedNumber("Xn0022000"), -2.2},
    };
    for (const auto& [decoded, expected] : cases) EXPECT_DOUBLE_EQ(decoded, expected);
    EXPECT_THROW(DecodeQnNumberField("A00x0220000"), ConversionError);
}

TEST(DeviceNumbers, BinaryFields) {
    // The top bit is the sign alone: 8005h is -5, where two's complement would give -32763.
    EXPECT_EQ(SignMagnitudeHexToInt("8005"), -5);
    EXPECT_EQ(SingleToHex(220), "00005C43");
    EXPECT_EQ(HexToSingleBits("0000803F"), 1);
    EXPECT_THROW(SingleToHex(1e39), ConversionError);
    // Each byte is written lowest bit first: 05 gives 10100000 and 80 gives 00000001.
    EXPECT_EQ(HexToBinStr("0580"), "1010000000000001");
    EXPECT_EQ(FormatHarmonicList("030200FA0064FF"), "Ib:time=2,angle=2.50,percent=1.00;");

    // The first byte is a signed exponent, the top bit of the second is the sign, and the rest is
    // the fraction after an implied 1. 220 is 1.71875 * 2^7: 07, then 0.71875 * 128 = 92 = 5Ch.
    const std::pair<double, const char*> floats[] = {
        {1, "00000000"}, {-1.5, "00C00000"}, {0.75, "FF400000"}, {220, "075C0000"}};
    for (const auto& [value, hex] : floats) {
        EXPECT_EQ(FloatToDevFloatHex(value), hex);
        EXPECT_EQ(DevFloatHexToFloat(hex), value);
        EXPECT_EQ(DeviceFloatToSingle(hex), value);
    }
    // The two decoders part on negative numbers. DeviceFloatToSingle takes the fraction as two's
    // complement, -2 + 0.25 = -1.75, and DevFloatHexToFloat as sign and magnitude, -(1 + 0.25) =
    // -1.25. Both read -1.5 alike, so the table above does not tell them apart.
    EXPECT_EQ(DeviceFloatToSingle("00A00000"), -1.75);
    EXPECT_EQ(DevFloatHexToFloat("00 A0 00 00"), -1.25);
    EXPECT_EQ(DeviceFloatToSingle("01800000"), -4);
    // All zeros already means 1, so 0 has no form.
    EXPECT_THROW(FloatToDevFloatHex(0), ConversionError);
}

}  // namespace
}  // namespace qkcom
