// Frames of the host's own making, which it gives and gets as hex text. The library completes some of them to
// the frame of the bus:
//
//     "01", position 1, "03"    FE FE FE FE FE 01 42 06 03 03 17
#include "qkcom/error_units/custom_frames.h"

#include <algorithm>

#include "bench/bus/unit_bus.h"
#include "foundation/exports/boundary.h"
#include "foundation/links/bus/board_link.h"
#include "foundation/links/bus/bus_frame.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

using namespace qkcom;

namespace {

// Half a byte would shift all that follows it in the frame.
Bytes WholeBytes(std::string_view hex) {
    if (hex.size() % 2 != 0) throw ConversionError(Cat('"', hex, "\" has an odd number of digits"));
    return FromHex(hex);
}

ByteView WithoutLeading(char byte, ByteView bytes) {
    return bytes.substr(std::min(bytes.find_first_not_of(byte), bytes.size()));
}

ByteView WithoutPreamble(ByteView reply) { return WithoutLeading('\xFD', WithoutLeading('\xFE', reply)); }

// Kind, address, length, ..., sum, 17h. The length byte tells when a reply is complete.
bool CheckCustomFrameLength(ByteView reply) {
    const ByteView frame = WithoutPreamble(reply);
    return frame.size() >= 3 && std::cmp_equal(ByteAt(frame, 2), frame.size());
}

bool IsIntactCustomFrame(ByteView reply) {
    return CheckCustomFrameLength(reply) && IsIntactFrame(WithoutPreamble(reply));
}

// A unit that answered late answers into the wait of the next one asked.
bool IsFrom(int address, ByteView reply) { return ByteAt(WithoutPreamble(reply), 1) == address; }

// Between the length byte and the sum.
ByteView CustomPayload(ByteView reply) {
    const ByteView frame = WithoutPreamble(reply);
    return frame.size() > 5 ? frame.substr(3, frame.size() - 5) : "";
}

// What arrives within `timeout` seconds, up to a whole frame, a gap or the transfer limit.
Bytes RecvCustomFrame(const PortHandle& port, double timeout) {
    constexpr double kOnePoll = 0.001;
    constexpr double kGap = 0.3;
    Delay(0.1);
    Bytes reply;
    const auto take = [&](ByteView bytes) {
        reply += bytes.substr(0, kTransferLimit - reply.size());
        return true;
    };
    const auto is_over = [&] {
        return reply.size() == kTransferLimit || (reply.size() >= 4 && CheckCustomFrameLength(reply));
    };
    const Stopwatch waited = SinceSent(port);
    double patience = std::max(timeout, kOnePoll);
    while (Receive(port, Timeout::Total(patience), take) && !is_over()) {
        patience = std::min(timeout - waited.Seconds(), kGap);
    }
    return reply;
}

struct CustomRequest {
    std::string Frame;  // hex text
    bool AwaitsReply;
    int Address;  // the frame's second byte, from which its reply comes
};

// Position 255 stands for all. Nobody answers that, nor the command "FF".
CustomRequest BuildCustomFrame(std::string_view preamble, std::string_view head, int32_t position,
                               std::string_view command, std::string_view data) {
    const std::uint8_t address =
        position == 255 ? kBroadcast : At(Within(position, 0, kBroadcast - kCommonBoard));
    const Bytes body = WholeBytes(Cat(head, HexByte(address), command, data));
    const Bytes rest = MidText(body, 3);
    const Bytes frame = LeftText(body, 2) + Byte(body.size() + 3) + rest + Sum8(rest) + '\x17';
    return {ToHex(WholeBytes(preamble) + frame), address != kBroadcast && command != "FF", ByteAt(frame, 1)};
}

bool SendThreeTimes(const PortHandle& port, const std::string& frame) {
    for (int copy = 0; copy < 3; ++copy) {
        if (!HexSendLogged(port, frame)) return false;
        Delay(0.3);
    }
    return true;
}

// A whole reply, with its preamble; an empty one when none is awaited.
std::optional<Bytes> ErrorMeterCustomSend(int32_t port_no, const CustomRequest& request) {
    const PortHandle port = UnitBus{port_no}.Port();
    if (!port) return std::nullopt;
    if (!request.AwaitsReply) {
        return SendThreeTimes(port, request.Frame) ? std::optional{Bytes{}} : std::nullopt;
    }
    return Retry({3, 0.2}, [&]() -> std::optional<Bytes> {
        if (!HexSendLogged(port, request.Frame)) return std::nullopt;
        Delay(0.1);
        const Bytes reply = RecvCustomFrame(port, Config().ErrWaittime);
        return IsIntactCustomFrame(reply) && IsFrom(request.Address, reply) ? std::optional{reply}
                                                                            : std::nullopt;
    });
}

// HexComm and HexComm2 differ in `transaction`.
bool HostBoardCommand(BusRequest request, const char* preamble, const char* data, char** reply,
                      auto&& transaction) {
    return Guarded([&] {
        const TextOut out{reply};
        const std::string preamble_hex = Text(preamble);
        const std::string data_hex = Text(data);
        out.Set("");
        request.Data = WholeBytes(data_hex);
        const BoardReply answer = transaction(ToHex(WholeBytes(preamble_hex)), request);
        out.Set(answer.Hex);
        return answer.Ok;
    });
}

}  // namespace

qk_bool ErrorMeterCustomComm(int32_t position, const char* command, const char* data, int32_t port) {
    return Guarded([&] {
        const CustomRequest request = BuildCustomFrame(kFiveFE, "01", position, Text(command), Text(data));
        const std::optional<Bytes> reply = ErrorMeterCustomSend(port, request);
        return reply && (!request.AwaitsReply || MidText(WithoutLeading('\xFE', *reply), 4, 1) == "\x06");
    });
}

qk_bool ErrorMeterCustomComm_BackData(char** payload, int32_t position, const char* preamble,
                                      const char* head, const char* command, const char* data, int32_t port) {
    return Guarded([&] {
        const TextOut out{payload};
        std::optional<Bytes> reply;  // none either for a frame that cannot be built
        Guarded([&] {
            reply = ErrorMeterCustomSend(
                port, BuildCustomFrame(Text(preamble), Text(head), position, Text(command), Text(data)));
        });
        out.Set(reply ? ToHex(CustomPayload(*reply)) : "");
        return reply.has_value();
    });
}

qk_bool CustomCmdComm(char** reply, const char* frame, double timeout, qk_bool no_reply, int32_t port) {
    return Guarded([&] {
        const TextOut out{reply};
        std::string hex = Text(frame);
        std::erase(hex, ' ');
        WholeBytes(hex);
        Finite(timeout);
        const PortHandle handle = UnitBus{port}.Port();
        if (!handle) return false;
        const bool sent = HexSendLogged(handle, hex);
        Delay(0.1);
        const Bytes received = sent && !no_reply ? RecvCustomFrame(handle, timeout) : "";
        out.Set(ToHex(received));
        return no_reply ? sent : !received.empty();
    });
}

qk_bool HexComm(uint8_t port, uint8_t kind, uint8_t address, uint8_t command, const char* preamble,
                const char* data, char** reply) {
    return HostBoardCommand({kind, address, command}, preamble, data, reply,
                            [&](const auto&... frame) { return BoardCommandByIndex(port, frame...); });
}

qk_bool HexComm2(uint8_t port, uint8_t kind, uint8_t address, uint8_t command, const char* preamble,
                 const char* data, char** reply) {
    return HostBoardCommand({kind, address, command}, preamble, data, reply,
                            [&](const auto&... frame) { return BoardCommandOnce(port, frame...); });
}

qk_bool CustHexComm(const char* frame, const char* settings, char** reply, int32_t receive_mode, int32_t port,
                    double timeout) {
    return Guarded([&] {
        const TextOut out{reply};
        const std::string hex = Text(frame);
        const std::string wanted = Text(settings);
        Finite(timeout);
        const PortHandle handle =
            OpenCommPortIndex(Contains(wanted, ",") ? wanted : kDefaultPortSetting, port);
        if (!handle) return false;
        if (hex.size() % 2 != 0) DebugLog("CusthexComm", "length not right:" + hex);
        if (!HexSend(handle, hex)) return false;
        const std::string received = HexStrRecvQZ(handle, timeout, static_cast<FrameRule>(receive_mode));
        if (IsRecvBad(received)) return false;
        out.Set(received);
        return true;
    });
}
