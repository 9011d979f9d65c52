// The frames of the QK8622B, QK8672, VG6422 and QK8244: head, 01, length, body, sum.
#pragma once

#include <vector>

#include "tests/sim/wire.h"

namespace sim {

inline constexpr int kA3Head = 0xA3;
inline constexpr int kA4Head = 0xA4;  // of the QK8244

Bytes A3Frame(std::string_view body, int head = kA3Head);

// The bodies of the frames that follow each other from the start of `bytes`, up to the first damaged one.
std::vector<Bytes> A3Bodies(std::string_view bytes, int head = kA3Head);

// The answer to a measurement command, each value as five bytes of decimal digits.
Bytes A3Measurement(int command, const std::vector<double>& values);

}  // namespace sim
