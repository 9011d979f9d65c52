#include "foundation/serial/frame_rules.h"

#include "foundation/files/debug_log.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/serial_port.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using Hex = std::string_view;

std::size_t SizeOf(Hex hex) { return hex.size() / 2; }
bool HasBytes(Hex hex, std::size_t least) { return hex.size() % 2 == 0 && SizeOf(hex) >= least; }

// `count` bytes from byte `first` on, or as many as there are.
Hex Slice(Hex hex, std::size_t first, std::size_t count) {
    return hex.substr(std::min(2 * first, hex.size()), 2 * count);
}

std::size_t LengthField(Hex hex, std::size_t first, std::size_t count = 1) {
    return static_cast<std::size_t>(HexToInt(Slice(hex, first, count)));
}

// Whether the byte at `position` is the sum of the bytes from `first` up to it.
bool HasSumAt(Hex hex, std::size_t first, std::size_t position) {
    return Slice(hex, position, 1) == HexSum8(Slice(hex, first, position - first));
}

// The number of the first byte `value` from byte `first` on, or npos. The same digits across two bytes are
// no such byte.
std::size_t FindByte(Hex hex, Hex value, std::size_t first = 0) {
    for (std::size_t number = first; number < SizeOf(hex); ++number) {
        if (Slice(hex, number, 1) == value) return number;
    }
    return Hex::npos;
}

// B2, type, length (2), cipher, CRC (2), anywhere in the text.
bool IsEnvelope(std::string& hex) {
    constexpr std::size_t kOverhead = 6;
    for (std::size_t start = 0; start < SizeOf(hex); ++start) {
        const Hex rest = Hex{hex}.substr(2 * start);
        if (!rest.starts_with("B2")) continue;
        if (SizeOf(rest) <= kOverhead) {
            if (start != 0) DebugLog("decodeErr2", ByteCount(hex));
            return false;
        }
        const std::size_t size = LengthField(rest, 2, 2) + kOverhead;
        if (size > kOverhead && size <= SizeOf(rest) && CheckModbusCRCHex(Slice(rest, 0, size))) {
            hex = std::string{Slice(rest, 0, size)};
            return true;
        }
    }
    return false;
}

// 7E 7E 7E, one byte, length, ..., sum, 7E A5.
bool IsBluetoothFrame(Hex hex) {
    if (!HasBytes(hex, 6) || !hex.ends_with("7EA5")) return false;
    const std::string frame = FromFirst(hex, "7E7E7E");
    if (SizeOf(frame) < 5) return false;
    const std::size_t length = LengthField(frame, 4);
    return SizeOf(frame) >= length + 3 && HasSumAt(frame, 0, length);
}

// Kind, address, length, ..., sum, 17.
bool IsBoardFrame(Hex hex) {
    if (!HasBytes(hex, 6) || !hex.ends_with("17")) return false;
    const std::string frame = WithoutWakeUpBytes(hex);
    const bool whole = SizeOf(frame) >= 5 && LengthField(frame, 2) == SizeOf(frame);
    const bool intact = whole && HasSumAt(frame, 3, SizeOf(frame) - 2);
    if (!intact) DebugLogAt(2, "is_protocol_frame_err", whole ? "hexadd failed" : "length wrong");
    return intact;
}

// Head (2), length, data, sum.
bool IsA3Frame(std::string& hex, Hex head) {
    const std::size_t start = hex.find(head);
    if (!HasBytes(hex, 5) || start == std::string::npos || start % 2 != 0) return false;
    hex.erase(0, start);
    if (SizeOf(hex) < 5) return false;
    const std::size_t length = LengthField(hex, 2);
    if (length != SizeOf(hex) - 3) {
        if (head == "A301" && LogsLevel(3)) DebugLog("datalenErr", Cat(length, "--", SizeOf(hex) - 3));
        return false;
    }
    const std::string sum = HexSum8(Slice(hex, 3, length - 1));
    if (!hex.ends_with(sum)) DebugLogAt(2, "hexadd err", Cat(sum, "---", RightText(hex, 2)));
    return hex.ends_with(sum);
}

// 01, address, ..., 17. What a boot loader says while it restarts has no kind byte, and is no answer.
bool IsFirmwareReply(Hex hex) {
    return HasBytes(hex, 4) && SizeOf(FromByte(hex, "01")) >= 4 &&
           (hex.ends_with("17") || hex.ends_with("1700"));
}

// 68, address (6), 68, control, length, data, sum, 16. A frame begins where both 68 stand, so that a 68 in
// the noise before it is not taken for its start, and it counts only with its length, sum and end byte
// right. What follows it stays.
bool IsDlt645Frame(std::string& hex) {
    constexpr std::size_t kOverhead = 12;
    if (!HasBytes(hex, kOverhead)) return false;
    for (std::size_t start = FindByte(hex, "68"); start != Hex::npos;
         start = FindByte(hex, "68", start + 1)) {
        const Hex frame = Hex{hex}.substr(2 * start);
        if (SizeOf(frame) < kOverhead || Slice(frame, 7, 1) != "68") continue;
        const std::size_t size = LengthField(frame, 9) + kOverhead;
        if (SizeOf(frame) >= size && Slice(frame, size - 1, 1) == "16" && HasSumAt(frame, 0, size - 2)) {
            hex.erase(0, 2 * start);
            return true;
        }
    }
    return false;
}

// An acknowledgement has four bytes; any other frame carries the length of its data in bytes 2 and 3.
bool IsRadianFrame(Hex hex) {
    return HasBytes(hex, 4) && SizeOf(hex) == (hex[1] == '3' ? 4 : LengthField(hex, 2, 2) + 6);
}

}  // namespace

bool IsProtocolFrame(std::string& hex, FrameRule rule) {
    switch (rule) {
        case FrameRule::EndsIn17: return hex.ends_with("17");
        case FrameRule::EndsIn0000: return hex.size() >= 10 && hex.ends_with("0000");
        case FrameRule::Modbus: return CheckModbusCRCHex(hex);
        case FrameRule::Envelope: return IsEnvelope(hex);
        case FrameRule::Bluetooth: return IsBluetoothFrame(hex);
        case FrameRule::Board: return IsBoardFrame(hex);
        case FrameRule::A301: return IsA3Frame(hex, "A301");
        case FrameRule::Firmware: return IsFirmwareReply(hex);
        case FrameRule::Dlt645: return IsDlt645Frame(hex);
        case FrameRule::A401: return IsA3Frame(hex, "A401");
        case FrameRule::EndsInCr: return HasBytes(hex, 1) && hex.ends_with("0D");
        case FrameRule::EndsInSemicolon: return HasBytes(hex, 1) && hex.ends_with("3B");
        case FrameRule::Radian: return IsRadianFrame(hex);
    }
    return false;
}

std::string FromByte(std::string_view hex, std::string_view value) {
    const std::size_t number = FindByte(hex, value);
    return number == Hex::npos ? "" : std::string{hex.substr(2 * number)};
}

std::string WithoutWakeUpBytes(std::string_view hex) {
    while (hex.size() >= 2 && hex.front() >= '8') hex.remove_prefix(2);
    return std::string{hex};
}

void DropOtherBoardsFrames(std::string& hex, int address) {
    for (std::string frame = WithoutWakeUpBytes(hex); HasBytes(frame, 3); frame = WithoutWakeUpBytes(hex)) {
        const std::size_t length = LengthField(frame, 2);
        if (LengthField(frame, 1) == static_cast<std::size_t>(address) || SizeOf(frame) < length) return;
        hex = frame.substr(2 * std::max<std::size_t>(length, 1));
    }
}

}  // namespace qkcom
