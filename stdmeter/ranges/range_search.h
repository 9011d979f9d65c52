// The one search over range tables. A table lists its rows from the smallest range up, and its last row also
// takes whatever lies above the others:
//
//     constexpr double kVolts[] = {60, 120, 240, 480};
//     RangeFor(kVolts, 220)      // 240
//
//     constexpr RangeCode kVoltCodes[] = {{60, "3"}, {120, "2"}, {240, "1"}, {kAbove, "0"}};
//     CodeFor(kVoltCodes, 220)   // "1"
#pragma once

#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace qkcom {

// The first row whose limit `value` does not exceed. `limit_of` is a function of the row, or a member of it.
template <class Table, class LimitOf = std::identity>
constexpr auto RangeFor(const Table& table, double value, LimitOf limit_of = {}) {
    for (const auto& row : table) {
        if (value <= std::invoke(limit_of, row)) return row;
    }
    return *std::rbegin(table);
}

// The limit of a table's last row.
inline constexpr double kAbove = std::numeric_limits<double>::infinity();

// What a meter is sent for the values up to a limit.
struct RangeCode {
    double UpTo;
    std::string_view Code;
};

inline std::string CodeFor(std::span<const RangeCode> table, double value) {
    return std::string(RangeFor(table, value, &RangeCode::UpTo).Code);
}

}  // namespace qkcom
