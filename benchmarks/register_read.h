// The read that libQKCOM.so, QKCOM.dll and libmodbus all make.
#pragma once

#include <array>

#include "benchmarks/measure.h"
#include "qkcom.h"

namespace benchmarks {

inline constexpr int kSourceCom = 3;
inline constexpr int kRegisters = 14;
inline constexpr int kReads = 201;

// Another slave on the source's line: a request to the source has a preamble, which libmodbus does not send.
inline constexpr int kSlave = 1;

// Opens the port and gets the library's one question to the source out of the way.
inline qk_handle OpenSourceLine() {
    Require(EnterEncryptMode(0, kSourceCom), "finding the source");
    return GetComHandle();
}

inline void ReadWithLibrary(qk_handle port) {
    std::array<char, 4 * kRegisters + 1> hex{};
    char* text = hex.data();
    Require(Read_Reg(&text, port, kSlave, 0, kRegisters), "Read_Reg");
}

}  // namespace benchmarks
