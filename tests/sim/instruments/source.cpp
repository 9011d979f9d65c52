#include "tests/sim/instruments/source.h"

namespace sim {
namespace {

constexpr int kAddress = 0xB1;
constexpr int kVersionRegister = 0x0000;
constexpr int kSetPointRegister = 0x0002;
constexpr int kFlagRegister = 0x0906;
constexpr int kRequiresEnvelope = 0x0800;

Bytes Open(const Bytes& envelope, const std::string& key) {
    Bytes plain;
    for (std::size_t i = 5; i + 2 < envelope.size(); ++i) {
        plain +=
            Field((Number(envelope, i) ^ Number(key, (i - 5) % key.size())) + 256 - Number(envelope, i - 1));
    }
    return plain;
}

Bytes Seal(std::uint32_t type, const Bytes& plain, const std::string& key) {
    Bytes cipher = Hex("5A");
    for (std::size_t i = 0; i < plain.size(); ++i) {
        cipher += Field((Number(plain, i) + Number(cipher, i)) % 256 ^ Number(key, i % key.size()));
    }
    return Hex("FE FE") + WithCrc(Hex("B2") + Field(type) + Field(cipher.size(), 2) + cipher);
}

Quantities DecodeSetPoint(const Bytes& data) {
    Quantities point;
    point.frequency = Number(data, 0, 2) / 100.0;
    for (std::size_t phase = 0; phase < 3; ++phase) {
        point.u[phase] = Number(data, 2 + 2 * phase, 2) / 100.0;
        point.i[phase] = Number(data, 8 + 4 * phase, 4) / 10000.0;
        point.phi[phase] = Number(data, 20 + 2 * phase, 2) / 100.0;
    }
    point.angle_ub = Number(data, 26, 2) / 100.0;
    point.angle_uc = Number(data, 28, 2) / 100.0;
    return point;
}

}  // namespace

Source::Source(int version, int flags) : ModbusSlave(kAddress) {
    registers[kVersionRegister] = version;
    registers[kFlagRegister] = flags;
}

Bytes Source::Answer(const Bytes& request) {
    const std::size_t writes_before = writes.size();
    const Bytes reply = AnswerFrame(request);
    if (writes.size() == writes_before) return reply;
    for (const auto& listener : listeners_) listener();
    return reply;
}

Bytes Source::AnswerFrame(const Bytes& request) {
    if ((registers[kVersionRegister] & kRequiresEnvelope) == 0) return ModbusSlave::Answer(request);
    const Bytes frame = AfterPreamble(request);
    if (frame.size() < 7 || !HasCrc(frame)) return {};
    if (frame.starts_with(Hex("B2")) && Number(frame, 2, 2) + 6 == frame.size()) return AnswerEnvelope(frame);
    return Number(frame, 2, 2) == kVersionRegister ? ModbusSlave::Answer(request) : "";
}

Quantities Source::Output() const { return set_point; }

// A block is a command, not memory: it does not show in later reads.
void Source::Write(int first, const Bytes& data) {
    if (first == kVersionRegister && data.size() == 2) Set(first, data);
    if (first == kSetPointRegister && data.size() >= 32) set_point = DecodeSetPoint(data);
}

Bytes Source::AnswerEnvelope(const Bytes& envelope) {
    const std::uint32_t type = Number(envelope, 1);
    const std::string key = type == 1 || session_key.empty() ? kFirmwareKey : session_key;
    const Bytes plain = Open(envelope, key);
    if (type == 1 && plain == "GET:") {
        return Seal(type, "KEY:OLDK=" + std::to_string(session_key.size()) + session_key + ';', key);
    }
    if (type != 2 || !plain.starts_with("COMP:") || !plain.ends_with(';')) return {};
    return Seal(type, "COMP:" + Serve(plain.substr(5, plain.size() - 6)) + ';', key);
}

}  // namespace sim
