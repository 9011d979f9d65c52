#include "bench/bus/fields.h"

#include "foundation/text/text.h"

namespace qkcom {

Bytes Digit(std::int64_t value) { return WrappedDigit(Within(value, 0, 0xFF - '0')); }

Bytes WrappedDigit(std::int64_t value) { return Byte(ToByte('0' + value)); }

Bytes Decimal(std::int64_t value) { return Cat(value); }

Bytes Digits(std::size_t width, double value) { return FormatFloat(std::string(width, '0'), Finite(value)); }

}  // namespace qkcom
