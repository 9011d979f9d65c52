// The frame of the QK8622B, QK8672 and VG6422 meters, as hex text:
//
//     head   length  body   sum
//     A3 01    03    F8 07   FF
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qkcom {

// They throw for a body that is no hex text or too long for its length byte.
std::string A301Frame(std::string_view body);
std::string A401Frame(std::string_view body);

// The body of a reply; empty when its length is wrong.
std::string A3Payload(std::string_view reply);

// The bodies of the frames that follow each other in `frames`.
std::vector<std::string> A3Bodies(std::string_view frames);

}  // namespace qkcom
