#include "foundation/links/bus/err_unit_link.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/sized_reply.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kAck = 0x06;
constexpr int kNak = 0x15;
constexpr std::size_t kAckSize = 6;
constexpr int kSlowCommand = 0x11;  // its answer takes up to three seconds

// For all other commands a fourth byte of 15h is data, or is tolerated.
constexpr std::array ErrUnitNakCommands{0x07, 0x09, 0x0C, 0x10, 0x11, 0x15, 0x16, 0x19, 0x21, 0x27, 0x2A,
                                        0x2D, 0x2E, 0x2F, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x38, 0x3A,
                                        0xA0, 0xA2, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xAA, 0xB0, 0xB1, 0xB2};

struct Head {
    explicit Head(ByteView frame)
        : kind(ByteAt(frame, 0)), address(ByteAt(frame, 1)), command(ByteAt(frame, 3)) {}

    int kind, address, command;
};

// In bytes, from the kind byte to the closing 17h.
std::size_t ErrUnitReplyLength(const Head& head) {
    if (head.address < kCommonBoard || head.address == kClockBoard) return kAckSize;
    const bool kind2 = head.kind == 2;
    switch (head.command) {
        case 0x03: return kind2 ? 10 : 12;
        case 0x04:
        case 0x05: return kind2 ? 10 : kAckSize;
        case 0x0A:
        case 0x0B: return kind2 ? 15 : kAckSize;
        case 0x0E:
        case 0x14: return 13;
        case 0x18: return 21;
        case 0x1E: return 15;
        case 0x20:
        case 0x22: return 10;
        case 0x28: return 23;
        case 0x39: return 9;
        case 0x58: return 15;
        case 0x59: return 11;
        case 0xA1: return Options().TerminalVersion != 0 ? 11 : kAckSize;
        case 0xA3: return 7;
        case 0xB3: return 10;
        case 0xB9: return 13;
        default: return kAckSize;
    }
}

std::size_t ClockReplyLength(const Head& head) {
    if (head.command == 0x03) return 12;
    return head.command == 0x28 ? 23 : kAckSize;
}

double UsualTimeout(std::size_t size) { return static_cast<double>(size) / 1200 + Config().ErrWaittime; }

bool SendWithPreamble(const PortHandle& port, char preamble, const Bytes& frame) {
    ClearRecv(port);
    return WriteBytes(port, Bytes(5, preamble) + frame);
}

// Every device on the bus answers from its own address, which follows the kind byte.
std::optional<Bytes> RecvBytesText(const PortHandle& port, const Head& asked, std::size_t size,
                                   double idle_seconds) {
    constexpr std::size_t kAddressAt = 1;
    const FirstByte first_byte = EncryptAwareFirstByte();
    SizedReply reply{{size}, first_byte, Byte(asked.address), kAddressAt};
    const bool whole =
        Receive(port, Timeout::Idle(idle_seconds), [&](ByteView bytes) { return reply.Take(bytes); });
    const std::string shown = Loggable(ToHex(reply.Content()));
    if (!whole) {
        DebugLogAt(2, "recvcustTimeOut", shown);
        return std::nullopt;
    }
    if (first_byte == FirstByte::KnownAddress) {
        DebugLog("recv_no_encrypt_cmd:", shown);
    } else {
        DebugLogAt(2, "recv_errcmd:", shown);
    }
    return reply.Content();
}

int StatusOf(ByteView reply) { return ByteAt(reply, 3); }

bool IsAccepted(const Head& head, ByteView reply) {
    if (!IsIntactFrame(reply)) return false;
    // The clock-test board's selections count only when acknowledged.
    if (head.address == kClockBoard) return StatusOf(reply) == kAck;
    return !(StatusOf(reply) == kNak && std::ranges::count(ErrUnitNakCommands, head.command) > 0);
}

}  // namespace

std::optional<Bytes> ErrUnit_SendFrame(const PortHandle& port, const Bytes& frame) {
    if (!port) return std::nullopt;
    const Head head{frame};
    return Retry({head.address == kBroadcast ? 1 : 3}, [&]() -> std::optional<Bytes> {
        DebugLog(PortTag("send_errcmd", port), ToHex(frame));
        if (!SendWithPreamble(port, head.kind == 2 ? '\xFD' : '\xFE', frame)) return std::nullopt;
        DebugLogAt(2, PortTag("recv_start", port), ToHex(frame));
        if (head.address == kBroadcast) return Bytes{};

        const std::size_t size = ErrUnitReplyLength(head);
        const auto reply =
            RecvBytesText(port, head, size, head.command == kSlowCommand ? 3.0 : UsualTimeout(size));
        return reply && IsAccepted(head, *reply) ? reply : std::nullopt;
    });
}

std::optional<Bytes> ErrUnit_SendClockFrame(const PortHandle& port, const Bytes& frame) {
    if (!SetBaudRate(port, 9600)) return std::nullopt;
    const Head head{frame};
    const std::size_t size = ClockReplyLength(head);
    return Retry(Tries::Apart(head.command == 0x03 ? 1 : 3, 0.1), [&]() -> std::optional<Bytes> {
        if (!SendWithPreamble(port, '\xFE', frame)) return std::nullopt;
        const auto reply = RecvBytesText(port, head, size, UsualTimeout(size));
        const bool refused = reply && StatusOf(*reply) == kNak && IsOneOf(head.command, 0x02, 0x0C);
        return reply && IsIntactFrame(*reply) && !refused ? reply : std::nullopt;
    });
}

}  // namespace qkcom
