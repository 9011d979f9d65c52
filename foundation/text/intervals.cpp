#include "foundation/text/intervals.h"

#include "foundation/text/text.h"

namespace qkcom {

bool InIntervalSpec(double x, std::string_view rule) {
    const char separator = Contains(rule, ";") ? ';' : ',';
    const std::string lower = GetSepField(rule, separator, 1);
    const std::string upper = GetSepField(rule, separator, 2);
    if (!(lower.starts_with('[') || lower.starts_with('(')) || !ContainsAny(upper, {"]", ")"})) return false;

    const auto scaled = [](double value) { return RoundEven(value * 1e7); };
    const double value = scaled(x);
    const double from = scaled(TextToFloatDef(MidText(lower, 2), 999999));
    const double to = scaled(TextToFloatDef(LeftText(upper, upper.size() - 1), -999999));
    return (lower.starts_with('[') ? value >= from : value > from) &&
           (Contains(upper, "]") ? value <= to : value < to);
}

double LookupByRange(double x, std::string_view table) {
    if (table.empty()) return 0;
    for (std::string rest{table}; !rest.empty();) {
        const std::string item = SplitHead(rest, ',');
        if (!Contains(item, "=")) break;
        if (InIntervalSpec(x, GetSepField(item, '=', 1))) {
            return TextToFloatDef(GetSepField(item, '=', 2), -2);
        }
    }
    return -1;
}

}  // namespace qkcom
