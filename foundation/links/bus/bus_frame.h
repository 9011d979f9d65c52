// The frame of the bus that the error units and the boards share. After a preamble:
//
//     kind  address  length  command  data ...  sum  17
//      01     42       07      33       31      64   17
#pragma once

#include <cstdint>

#include "foundation/text/bytes.h"

namespace qkcom {

inline constexpr std::uint8_t kCommonBoard = 0x41;  // position n answers at kCommonBoard + n
inline constexpr std::uint8_t kClockBoard = 0xA9;
inline constexpr std::uint8_t kBroadcast = 0xFF;

struct BusRequest {
    std::uint8_t Kind;
    std::uint8_t Addr;
    std::uint8_t Cmd;
    Bytes Data{};
};

// The length counts the whole frame; the sum covers command and data. Throws when the data are too long.
Bytes ErrUnitFrame(const BusRequest& request);

// Whether a frame of that layout, from its kind byte on, came intact: its sum covers the bytes between the
// length and itself, and 17h closes it.
bool IsIntactFrame(ByteView frame);

// The older layout: the length counts kind, address, command and data, the sum covers it too, and a CR ends
// the frame.
Bytes ErrUnitFrameCR(const BusRequest& request);

}  // namespace qkcom
