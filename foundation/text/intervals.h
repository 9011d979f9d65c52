// Interval rules such as "(1;10]", and tables of them such as "[0;1]=1,(1;10]=10,(10;100]=100". They map a
// current to a terminal or a CT factor, and hosts write them too.
#pragma once

#include <string_view>

namespace qkcom {

// Compares to seven decimals. A malformed rule holds for nothing.
bool InIntervalSpec(double x, std::string_view rule);

// The value of the first item whose rule holds; -1 when there is none, -2 when its value is no number, and 0
// for an empty table.
double LookupByRange(double x, std::string_view table);

}  // namespace qkcom
