#include "foundation/links/modbus/modbus.h"

#include "foundation/files/debug_log.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/serial_port.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using Status = ModbusReply::Status;

constexpr int kBroadcastSlave = 0;
constexpr std::size_t kReadReplyHead = 3;  // address, function, byte count

Bytes Request(int slave, ModbusFunction function, int address, std::int64_t count_or_value) {
    return Byte(slave) + Byte(int{function}) + Word(address) + Word(count_or_value);
}

Bytes WriteMultiRequest(int slave, int first_register, ByteView data) {
    return Cat(Request(slave, kWriteMulti, first_register, std::ssize(data) / 2), Byte(data.size() % 256),
               data);
}

std::optional<Bytes> Read(const PortHandle& port, ModbusPath path, const Bytes& request, Tries tries,
                          std::string_view failure_tag) {
    const ModbusReply reply = Retry(tries, [&] {
        ModbusReply result = Transact(port, path, request);
        if (port && IsOneOf(result.status, Status::Missing, Status::BadCrc)) {
            DebugLog(failure_tag, Cat(result.frame.size()));
        }
        return result;
    });
    if (!reply) return std::nullopt;
    return reply.frame.substr(kReadReplyHead, reply.frame.size() - kReadReplyHead - kCrcSize);
}

std::optional<Bytes> ReadAndLog(const PortHandle& port, const Bytes& request, Tries tries,
                                std::string_view name) {
    std::optional<Bytes> data = Read(port, ModbusPath::Plain, request, tries, Cat(name, "Len"));
    if (data) DebugLog(Cat(name, "_RecvHex"), ToHex(*data));
    return data;
}

std::string HexOrBad(const std::optional<Bytes>& data) { return data ? ToHex(*data) : kRecvBad; }

// Tries until the write is acknowledged or withdrawn.
bool Acknowledged(Tries tries, const auto& write) {
    ModbusReply reply;
    Retry(tries, [&] {
        reply = write();
        return IsOneOf(reply.status, Status::Good, Status::TakenBack);
    });
    return static_cast<bool>(reply);
}

// The source is asked before the first talk to it. While nothing at all is known of its generation, it is
// also asked before other slaves are, as a meter on its line may be read through it.
void DetectSourceFirst(const PortHandle& port, int slave) {
    if (slave == kSourceSlave) {
        DetectSourceOnce(port);
    } else if (SourceLink().SourceProtocolVersion == kSourceNotAsked) {
        DetectSourceProtocol(port);
    }
}

// A source that has restarted has forgotten the session key and ignores what comes in the old envelope, so
// a failed request to it renegotiates the envelope, once in a call. Any other slave's failure, or one on
// another line, says nothing about the source.
bool MayHaveLostEnvelope(const PortHandle& port, int slave) {
    return slave == kSourceSlave && SourceLink().EncryptEnabled && IsSourceLine(port) &&
           !SourceAskedInThisCall();
}

bool Write(const PortHandle& port, ModbusPath path, const Bytes& request, Tries tries,
           const Withdrawn& withdrawn = {}) {
    return Acknowledged(tries, [&] { return Transact(port, path, request, withdrawn); });
}

// A write to the source asks it first, and renegotiates the envelope when a try goes unanswered.
bool WriteKeepingEnvelope(const PortHandle& port, int slave, const Bytes& request, Tries tries,
                          const Withdrawn& withdrawn) {
    return Acknowledged(tries, [&] {
        if (port) DetectSourceFirst(port, slave);
        ModbusReply reply = Transact(port, ModbusPath::EncryptAware, request, withdrawn);
        if (IsOneOf(reply.status, Status::Missing, Status::BadCrc) && MayHaveLostEnvelope(port, slave)) {
            Delay(tries.pause);
            DetectSourceProtocol(port);
        }
        return reply;
    });
}

}  // namespace

std::optional<Bytes> MRead(const PortHandle& port, int slave, int first_register, int count) {
    const Bytes request = Request(slave, kReadHolding, first_register, count);
    if (!port) return std::nullopt;
    DetectSourceFirst(port, slave);
    return Read(port, ModbusPath::EncryptAware, request, {3}, "mread_failed");
}

std::string ReadRegsHex_Slave(const PortHandle& port, int slave, int first_register, int count) {
    return HexOrBad(MRead(port, slave, first_register, count));
}

bool MWriteSingle(const PortHandle& port, int slave, int register_no, int value) {
    const Bytes request = Request(slave, kWriteSingle, register_no, value);
    const ModbusReply reply = Transact(port, ModbusPath::EncryptAware, request);
    const bool unanswered = IsOneOf(reply.status, Status::Missing, Status::NotFromSource);
    if (unanswered && MayHaveLostEnvelope(port, slave)) DetectSourceProtocol(port);
    return static_cast<bool>(reply);
}

bool MWriteMultiRetry(const PortHandle& port, int slave, int first_register, ByteView data, Tries tries,
                      const Withdrawn& withdrawn) {
    return WriteKeepingEnvelope(port, slave, WriteMultiRequest(slave, first_register, data), tries,
                                withdrawn);
}

bool MWriteMultiHexRetry(const PortHandle& port, int slave, int first_register, std::string_view hex,
                         Tries tries, const Withdrawn& withdrawn) {
    if (hex.size() % 2 != 0) return false;
    const Bytes request = WriteMultiRequest(slave, first_register, FromHex(hex));
    if (slave == kSourceSlave) return WriteKeepingEnvelope(port, slave, request, tries, withdrawn);
    return Write(port, ModbusPath::EncryptAware, request, tries, withdrawn);
}

std::optional<Bytes> MReadNoEncrypt(const PortHandle& port, int slave, int first_register, int count,
                                    Tries tries) {
    const Bytes request = Request(slave, kReadHolding, first_register, count);
    return Read(port, ModbusPath::Plain, request, tries, "MReadNoEncryptLen");
}

std::optional<Bytes> MRead01NoEncrypt(const PortHandle& port, int slave, int first_coil, int count,
                                      Tries tries) {
    return ReadAndLog(port, Request(slave, kReadCoils, first_coil, count), tries, "MRead01NoEncrypt");
}

std::optional<Bytes> MRead04NoEncrypt(const PortHandle& port, int slave, int first_register, int count,
                                      Tries tries) {
    return ReadAndLog(port, Request(slave, kReadInput, first_register, count), tries, "MRead04NoEncrypt");
}

std::string ReadRegsHex_Plain(const PortHandle& port, int first_register, int count) {
    return HexOrBad(MReadNoEncrypt(port, kSourceSlave, first_register, count));
}

bool MWriteMultiRetry_Plain(const PortHandle& port, int slave, int first_register, ByteView data, Tries tries,
                            const Withdrawn& withdrawn) {
    return Write(port, ModbusPath::Plain, WriteMultiRequest(slave, first_register, data), tries, withdrawn);
}

bool MWriteCoilRetry(const PortHandle& port, int slave, int coil, bool on, Tries tries) {
    const Bytes request = Request(slave, kWriteCoil, coil, on ? 0xFF00 : 0x0000);
    if (slave != kBroadcastSlave) return Write(port, ModbusPath::Plain, request, tries);
    return Retry(tries, [&] {
        HexSend(port, ToHex(request + Crc16Modbus(request)));
        return false;
    });
}

}  // namespace qkcom
