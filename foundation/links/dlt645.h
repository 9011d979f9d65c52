// Frames of the meter protocol DL/T 645-2007, as hex text. Fields travel low byte first, data with 33h added:
//
//     68  address (6)        68  control  length  data         sum  16
//     68  01 00 00 00 00 00  68    11       04    3C 33 B3 41   49  16
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qkcom {

enum class Offset645 { Add, Subtract, None };

// The bytes in reverse order, with the 33h offset added, taken off or left.
std::string Transform645Bytes(std::string_view hex, Offset645 offset);

// Address and data identifier come high byte first and without the offset; `data` goes out as it is.
std::string Code645_2007(std::string_view address, std::string_view control, std::string_view identifier,
                         std::string_view data);

struct Frame645 {
    std::string Addr;  // high byte first
    std::string Ctrl;
    std::string Data;  // still with the offset
};

// Checks neither the sum nor the end byte. Nothing when no frame begins on a byte boundary.
std::optional<Frame645> Decode645Frame(std::string_view hex);

}  // namespace qkcom
