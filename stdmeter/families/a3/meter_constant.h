// The pulse constant as the meter itself reports it. One that is not above 0 never replaces StdConst.
#pragma once

#include <string_view>

namespace qkcom {

// Sets StdConst from the ranges that the main meter is in, if that is a QK8672 of the H kind; for any other
// model nothing is sent and the result is true. False without a main meter or a usable answer.
bool ReadStdConst_QK8672(std::string_view model);

// Sets StdConst and StdHarmConst from the QK8622B on COM`port_no`.
bool ReadStdConst_QK8622B(int port_no);

}  // namespace qkcom
