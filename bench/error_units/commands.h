// The error units' commands that several exports send, and the data that they have in common.
#pragma once

#include <cstdint>

#include "bench/bus/unit_bus.h"

namespace qkcom {

inline constexpr std::uint8_t kStartErrorTest = 0x02;
inline constexpr std::uint8_t kReadResult = 0x03;
inline constexpr std::uint8_t kSearchMark = 0x07;
inline constexpr std::uint8_t kIsMarkFound = 0x08;
inline constexpr std::uint8_t kStartCreepTest = 0x09;
inline constexpr std::uint8_t kIsCreepTestPassed = 0x0A;
inline constexpr std::uint8_t kClearTest = 0x0C;
inline constexpr std::uint8_t kSelectChannel = 0x11;

// The standard pulses that a number of the meter's pulses are worth, behind the bench's instrument
// transformers if it has any. They throw for a count beyond the units' 32 bits.
std::int32_t StdPulsesFor(std::int32_t pulses, double meter_const);
std::int32_t HarmStdPulsesFor(std::int32_t pulses, double meter_const);

// The data of kStartErrorTest.
Bytes PulseCounts(std::int32_t pulses, std::int32_t std_pulses);

// The pulse channels of the 2020 edition. There are three high channels; any other number means none.
Bytes ChannelDigits(std::int32_t high_channel, std::int32_t low_channel);

// Whether the unit answered a question with "1".
inline bool SaysYes(const UnitReply& reply) { return reply && reply.Status() == "1"; }

// Connects (`mode` 1) or releases the RS-485 line of a position, or of all for position 0. Connecting one
// releases the others first.
bool Switch485Channel(const UnitBus& bus, std::uint8_t position, std::uint8_t mode);

}  // namespace qkcom
