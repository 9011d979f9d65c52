#include "foundation/links/modbus/modbus_transaction.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/envelope.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/links/sized_reply.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using Status = ModbusReply::Status;

constexpr double kPlainIdleSeconds = 2.0;
constexpr std::string_view kEnvelopedFrameTag = "COMP:";

bool IsForSource(const Bytes& request) { return ByteAt(request, 0) == kSourceSlave; }

// The reply that the asked slave gives: to a read its address, the function, a byte count and the data, two
// bytes a register and eight coils a byte; to a write the first six bytes of the request.
struct AwaitedShape {
    Bytes head;
    ReplySize size;
};

AwaitedShape ShapeOfReply(const Bytes& request) {
    constexpr std::size_t kEcho = 6;
    constexpr std::size_t kBesideData = 5;  // address, function, byte count and CRC
    switch (ByteAt(request, 1)) {
        case kReadCoils: return {request.substr(0, 2), {kBesideData, 2}};
        case kReadHolding:
        case kReadInput:
            return {request.substr(0, 2), {kBesideData + 2 * static_cast<std::size_t>(WordAt(request, 4))}};
        default: return {request.substr(0, kEcho), {kEcho + kCrcSize}};
    }
}

// Counts in the port's RepliesAwaited while it lives.
class AwaitedReply {
public:
    explicit AwaitedReply(const PortHandle& port) : port_(port) { port_.AddRepliesAwaited(1); }
    ~AwaitedReply() { port_.AddRepliesAwaited(-1); }
    AwaitedReply(const AwaitedReply&) = delete;
    AwaitedReply& operator=(const AwaitedReply&) = delete;

private:
    PortHandle port_;
};

bool SendCmd(const PortHandle& port, const Bytes& request, bool enveloped) {
    const Bytes frame = request + Crc16Modbus(request);
    DebugLog(PortTag("sendcmd", port), ToHex(frame));
    if (!enveloped) return WriteBytes(port, (IsForSource(request) ? FromHex("F9F9F9F9F9") : "") + frame);

    const std::optional<Bytes> envelope =
        BuildB2Frame(EnvelopeType::Registers, Cat(kEnvelopedFrameTag, request, ';'));
    if (!envelope) return false;
    DebugLog(PortTag("sendcmdEncrypt", port), ByteCount(ToHex(*envelope)));
    return WriteBytes(port, FromHex("FEFEFEFEFE") + *envelope);
}

ModbusReply Judged(const Bytes& frame) { return {CheckCrc16(frame) ? Status::Good : Status::BadCrc, frame}; }

// What an enveloped source sends is fit for the log only as a good plain reply. Anything else may be cipher
// that has lost its head: a damaged envelope, or the tail of a late one.
std::string ForLog(const std::string& hex, const ModbusReply& reply, bool from_enveloped_source) {
    return from_enveloped_source && !reply ? ByteCount(hex) : Loggable(hex);
}

ModbusReply RecvNoEncrypt(const PortHandle& port, const AwaitedShape& shape, bool from_enveloped_source) {
    SizedReply reply{shape.size, FirstByte::BelowPreamble, shape.head};
    const bool whole =
        Receive(port, Timeout::Idle(kPlainIdleSeconds), [&](ByteView bytes) { return reply.Take(bytes); });
    ModbusReply result = whole ? Judged(reply.Content()) : ModbusReply{};
    DebugLog("recv_no_encrypt:",
             whole ? ForLog(ToHex(result.frame), result, from_enveloped_source) : "no_data");
    return result;
}

// The envelope has a CRC of its own, so the frame inside travels without one.
ModbusReply Unwrap(const std::string& envelope_hex, const AwaitedShape& shape) {
    const Bytes plain = DecodeB2Frame(EnvelopeType::Registers, FromHex(envelope_hex));
    const Bytes inside = MidText(plain, kEnvelopedFrameTag.size() + 1);
    const std::size_t size = shape.size.Of(inside);
    Bytes frame = inside.substr(0, std::max(size, kCrcSize) - kCrcSize);
    if (frame.empty() || !IsForSource(frame)) return {Status::NotFromSource};
    frame += Crc16Modbus(frame);
    DebugLogAt(2, "recvEncrypt|NoEncrypt:", Cat(ByteCount(envelope_hex), '|', ToHex(frame)));
    if (frame.size() != size) {
        DebugLogAt(2, "recvLengthNoGood:", ToHex(frame));
        return {};
    }
    return frame.starts_with(shape.head) ? ModbusReply{Status::Good, frame} : ModbusReply{};
}

ModbusReply RecvModbusReply(const PortHandle& port, const AwaitedShape& shape, bool may_be_envelope) {
    const FirstByte first_byte = EncryptAwareFirstByte();
    SizedReply reply{shape.size, first_byte, shape.head};
    std::string hex;
    bool is_envelope = false;
    const bool whole = Receive(port, Timeout::Idle(Config().SourceWaittime), [&](ByteView bytes) {
        hex += ToHex(bytes);
        is_envelope = may_be_envelope && Contains(LeftText(hex, 12), "B2");
        return is_envelope ? IsProtocolFrame(hex, FrameRule::Envelope) : reply.Take(bytes);
    });
    if (whole && is_envelope) return Unwrap(hex, shape);

    ModbusReply result = whole ? Judged(reply.Content()) : ModbusReply{};
    const std::string seen = whole ? ToHex(reply.Content()) : hex;
    const char* tag = first_byte == FirstByte::KnownAddress ? "recv_no_encrypt_cmd:" : "recv_errcmd:";
    DebugLogAt(2, whole ? tag : "recvTimeOut:frame", ForLog(seen, result, may_be_envelope));
    return result;
}

}  // namespace

ModbusReply Transact(const PortHandle& port, ModbusPath path, const Bytes& request,
                     const Withdrawn& withdrawn) {
    // The source hears only its own settings, whichever device on its line was talked to last.
    if (IsForSource(request) && IsSourceLine(port)) KeepSourceSettings();
    ClearRecv(port);
    if (withdrawn && withdrawn()) return {Status::TakenBack};
    const bool plain = path == ModbusPath::Plain;
    const bool to_enveloped_source = IsForSource(request) && SourceLink().EncryptEnabled;
    if (!port || !SendCmd(port, request, to_enveloped_source && !plain)) return {};
    const AwaitedReply awaited{port};
    const AwaitedShape shape = ShapeOfReply(request);
    return plain ? RecvNoEncrypt(port, shape, to_enveloped_source)
                 : RecvModbusReply(port, shape, to_enveloped_source);
}

}  // namespace qkcom
