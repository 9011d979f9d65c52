// A comma-separated list of numbers in the making, for the host or for the log.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text/numbers.h"
#include "foundation/text/text.h"

namespace qkcom {

class ValueList {
public:
    // `mask` is that of FormatFloat.
    void Add(std::string_view mask, double value) { AddText(FormatFloat(mask, value)); }
    void Add(std::string_view mask, std::initializer_list<double> values) {
        for (const double value : values) Add(mask, value);
    }
    void AddText(std::string text) { items_.push_back(std::move(text)); }

    // "1,2,3" and "1,2,3,".
    std::string Joined(std::string_view separator = ",") const { return Join(items_, separator); }
    std::string Terminated() const { return items_.empty() ? "" : Joined() + ','; }

private:
    std::vector<std::string> items_;
};

}  // namespace qkcom
