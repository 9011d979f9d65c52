// When the bytes received so far make a whole frame, for each protocol on the bench.
#pragma once

#include <string>
#include <string_view>

namespace qkcom {

// Hosts name these by number in their custom frames; any other number is never complete.
enum class FrameRule {
    EndsIn17 = 0,
    EndsIn0000 = 1,
    Modbus = 2,
    Envelope = 3,
    Bluetooth = 4,
    Board = 5,
    A301 = 6,
    Firmware = 7,
    Dlt645 = 8,
    A401 = 13,
    EndsInCr = 101,
    EndsInSemicolon = 102,
    Radian = 103,
};

// `hex` is hex text. The rules Envelope, A301, A401 and Dlt645 cut off what stands before the frame.
bool IsProtocolFrame(std::string& hex, FrameRule rule);

// The text from the first byte `value` on, in whole bytes: the same digits across two bytes do not count.
// Empty when there is none.
std::string FromByte(std::string_view hex, std::string_view value);

// Without the wake-up bytes, 80h and above, that precede a board's reply.
std::string WithoutWakeUpBytes(std::string_view hex);

// Drops the whole frames of other boards than the one at `address` from the front of `hex`, with the wake-up
// bytes before them: on a bus that they share, a board that answered late answers into another's wait.
void DropOtherBoardsFrames(std::string& hex, int address);

}  // namespace qkcom
