// The registers of a Modbus meter's reply, numbered from 0 within the block.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/text/bytes.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"

namespace qkcom {

// The VD meters, the panel meters and the QK6436P all answer at this address.
inline constexpr int kMeterSlave = 55;

class RegisterBlock {
public:
    // Throws unless the hex text holds `count` registers.
    RegisterBlock(std::string_view hex, int count) : bytes_(FromHex(hex)) {
        if (bytes_.size() != OffsetOf(count)) throw ConversionError(Cat("not ", count, " registers"));
    }

    Bytes From(int index) const { return bytes_.substr(OffsetOf(index)); }

    int Unsigned(int index) const { return WordAt(bytes_, OffsetOf(index)); }
    int Signed(int index) const { return static_cast<std::int16_t>(Unsigned(index)); }
    double SignMagnitude(int index) const { return FromSignMagnitude(Word(Unsigned(index))); }

    // Values of two registers, the first of which is the low word.
    std::int32_t Long(int index) const { return static_cast<std::int32_t>(DWordAt(Swapped(index), 0)); }
    double LongSignMagnitude(int index) const { return FromSignMagnitude(Swapped(index)); }

    std::int32_t LongHighWordFirst(int index) const {
        return static_cast<std::int32_t>(DWordAt(bytes_, OffsetOf(index)));
    }

    // An IEEE single in two registers, the lowest byte first.
    float Single(int index) const { return HexToSingleBits(ToHex(bytes_.substr(OffsetOf(index), 4))); }

private:
    static std::size_t OffsetOf(int index) { return 2 * static_cast<std::size_t>(index); }

    Bytes Swapped(int index) const { return Word(Unsigned(index + 1)) + Word(Unsigned(index)); }

    static double FromSignMagnitude(ByteView value) {
        return static_cast<double>(SignMagnitudeHexToInt(ToHex(value)));
    }

    Bytes bytes_;
};

}  // namespace qkcom
