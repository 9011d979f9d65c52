// The lines to the meters under test. On RS-485 the host holds the port and makes the frames; the library
// only knows when a reply is whole. On the optical port it signs on by itself (IEC 62056-21):
//
//     -> 00 00 00 00  "/?!" CR LF
//     <- "/" maker (3)  baud rate (1)  identification  CR LF
#include "qkcom/peripherals/meter_lines.h"

#include "foundation/exports/boundary.h"
#include "foundation/serial/frame_rules.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

using namespace qkcom;

namespace {

struct MeterLineState {
    int Rs485ByteDelay = 0;  // ms
};

MeterLineState& MeterLines() { return LibraryState<MeterLineState>(); }

bool SendToMeter(const PortHandle& port, std::string_view hex) {
    return HexSend(port, hex, MeterLines().Rs485ByteDelay);
}

void CloseHostPort(qk_handle& handle) { PortHandle{std::exchange(handle, 0)}.Close(); }

// --- RS-485 ---

std::string RecvHexCount(const PortHandle& port, int digits) {
    std::string hex;
    const bool complete = Receive(port, Timeout::Idle(0.5), [&](ByteView bytes) {
        hex += ToHex(bytes);
        return std::ssize(hex) >= digits;
    });
    return complete ? hex : kRecvBad;
}

enum class Recv645Mode { RejectAbnormal, AcceptAbnormal };

// The control byte of an abnormal reply has its top two bits set.
bool IsAbnormal(std::string_view frame) {
    constexpr std::size_t kControlByte = 8;
    constexpr std::int64_t kAbnormalReply = 0xC0;
    return (HexToInt(MidText(frame, 2 * kControlByte + 1, 2)) & kAbnormalReply) == kAbnormalReply;
}

// The first intact frame, and whatever followed it in the same piece.
std::string Recv645Frame(const PortHandle& port, Recv645Mode mode) {
    std::string hex;
    const bool complete = Receive(port, Timeout::Idle(1.0), [&](ByteView bytes) {
        hex += ToHex(bytes);
        return IsProtocolFrame(hex, FrameRule::Dlt645);
    });
    // Only a whole frame has a control byte to judge; a cut one is a failure either way.
    const bool rejected = complete && mode == Recv645Mode::RejectAbnormal && IsAbnormal(hex);
    return complete && !rejected ? hex : kRecvBad;
}

// Runs one of these receivers on the host's port.
template <class Argument>
bool ReceiveForHost(qk_handle handle, TextOut out, std::string (*receive)(const PortHandle&, Argument),
                    Argument argument) {
    const PortHandle port{handle};
    if (!port) return false;
    const std::string hex = receive(port, argument);
    out.Set(hex);
    return hex != kRecvBad;
}

// --- The optical port ---

constexpr std::string_view kStx = "\x02";
constexpr std::string_view kEtx = "\x03";
constexpr std::string_view kAck = "\x06";
constexpr std::string_view kNak = "\x15";
constexpr std::string_view kLineEnd = "\r\n";

// A meter begins to answer within 1.5 s after the request's last character, and keeps its characters apart
// by less than 0.5 s.
std::optional<std::string> RecvOpticalReply(const PortHandle& port) {
    constexpr Timeout kMeterTimes = Timeout::Idle(1.5, 0.5);
    std::string reply;
    const bool complete = Receive(port, kMeterTimes, [&](ByteView bytes) {
        reply += bytes;
        return (reply.starts_with('/') && Contains(reply, kLineEnd)) ||
               ContainsAny(reply, {kEtx, kAck, kNak});
    });
    if (!complete) return std::nullopt;
    return reply.starts_with(kStx) ? reply.substr(kStx.size()) : reply;
}

std::optional<std::string> SignOn(const PortHandle& port) {
    constexpr std::string_view kWakeUp = "00000000";
    constexpr std::size_t kHead = 5;
    constexpr std::size_t kOverhead = kHead + kLineEnd.size();

    if (!SendToMeter(port, kWakeUp) || !SendToMeter(port, ToHex("/?!\r\n"))) return std::nullopt;
    const std::optional<std::string> reply = RecvOpticalReply(port);
    if (!reply || reply->size() <= kOverhead) return std::nullopt;
    return reply->substr(kHead, reply->size() - kOverhead);
}

}  // namespace

qk_bool Open485CommPort(qk_handle* handle, const char* settings, uint8_t port) {
    return Guarded([&] {
        qk_handle& held = Out(handle);
        CloseHostPort(held);
        held = OpenComm(port, Text(settings)).Value();
        return held != 0;
    });
}

qk_bool Close485CommPort(qk_handle* handle) {
    return Guarded([&] { CloseHostPort(Out(handle)); });
}

qk_bool Set485CommPort(qk_handle* handle, const char* settings) {
    return Guarded([&] {
        qk_handle& held = Out(handle);
        const bool applied = ResetCommPort(PortHandle{held}, Text(settings));
        if (!applied) held = 0;
        return applied;
    });
}

void Set485ByteDealy(int32_t milliseconds) {
    Guarded([&] { MeterLines().Rs485ByteDelay = std::max(milliseconds, 0); });
}

qk_bool Send485Data(qk_handle handle, const char* hex) {
    return Guarded([&] {
        const PortHandle port{handle};
        if (!port || !SendToMeter(port, Text(hex))) return false;
        // The host's receive comes next, in a call of its own: its silence must not start to count while the
        // frame is still crossing the line.
        const double crossing = -SinceSent(port).Seconds();
        if (crossing > 0) Delay(crossing);
        return true;
    });
}

qk_bool Recv485Data(qk_handle handle, char** hex, int32_t digits) {
    return Guarded([&] { return ReceiveForHost(handle, TextOut{hex}, RecvHexCount, digits); });
}

qk_bool Recv645Data(qk_handle handle, char** hex) {
    return Guarded(
        [&] { return ReceiveForHost(handle, TextOut{hex}, Recv645Frame, Recv645Mode::RejectAbnormal); });
}

qk_bool Recv645Data1(qk_handle handle, char** hex) {
    return Guarded(
        [&] { return ReceiveForHost(handle, TextOut{hex}, Recv645Frame, Recv645Mode::AcceptAbnormal); });
}

qk_bool Read_SerialNumber(char** identification, int64_t /*reserved*/, uint8_t port) {
    return Guarded([&] {
        const TextOut out{identification};
        const OpenedPort line = SetSerialPort(port, "300,e,7,1");
        if (!line) return false;
        const std::optional<std::string> answer = SignOn(line.Handle);
        if (answer) out.Set(*answer);
        return answer.has_value();
    });
}
