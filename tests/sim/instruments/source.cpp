/*
 * Plays the source as a Modbus slave whose block writes act as commands. A set point starts a ramp
 * from the present output and clears the corrections; later measured values add corrections that
 * cancel the built-in gain and angle errors. Output combines set point, errors, corrections, ramp
 * and noise for the present time. Depending on the version register, requests come plain or inside
 * an enciphered envelope, and both end in the same Serve, so writes and listeners work alike.
 */
#include "tests/sim/instruments/source.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sim {
namespace {

constexpr int kAddress = 0xB1;
constexpr int kVersionRegister = 0x0000;
constexpr int kSetPointRegister = 0x0002;
constexpr int kReadingRegister = 0x003A;
constexpr int kCurrentsRegister = 0x0040;
constexpr int kBuiltInMeterRegister = 0x0091;
constexpr int kBuiltInAnglesRegister = 0x00AF;
constexpr int kFloatReadingRegister = 0x0156;
constexpr int kFlagRegister = 0x0906;
constexpr int kRequiresEnvelope = 0x0800;
constexpr std::uint32_t kZeroCurrentMarker = 100'000'000;

// Undoes Seal: the cipher starts at byte 5, after the 5A that serves as the byte before the first,
// and the last two bytes are the CRC. The 256 keeps the difference positive. The key must not be
// empty, since its size is a divisor.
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
        // Each byte depends on the cipher byte before it. With 5A before it and a key byte of 30,
        // all in hex, 01 becomes 5B and then 6B.
        cipher += Field((Number(plain, i) + Number(cipher, i)) % 256 ^ Number(key, i % key.size()));
    }
    return Hex("FE FE") + WithCrc(Hex("B2") + Field(type) + Field(cipher.size(), 2) + cipher);
}

Quantities DecodeSetPoint(const Bytes& data) {
    Quantities point;
    // Thirty bytes: frequency, three voltages, three currents of four bytes, three phase angles
    // and the angles of Ub and Uc. Currents are in ten-thousandths, the rest in hundredths, so 5 A
    // comes as 50000.
    point.frequency = Number(data, 0, 2) / 100.0;
    for (std::size_t phase = 0; phase < 3; ++phase) {
        point.u[phase] = Number(data, 2 + 2 * phase, 2) / 100.0;
        point.i[phase] = Number(data, 8 + 4 * phase, 4) / 10000.0;
        point.phi[phase] = Number(data, 20 + 2 * phase, 2) / 100.0;
    }
    // This number in the first current means no current; taken literally it would be 10000 A.
    if (Number(data, 8, 4) == kZeroCurrentMarker) point.i[0] = 0;
    point.angle_ub = Number(data, 26, 2) / 100.0;
    point.angle_uc = Number(data, 28, 2) / 100.0;
    return point;
}

// IEEE singles, the low byte first.
double FloatAt(const Bytes& data, std::size_t index) {
    Bytes field = data.substr(4 * index, 4);
    std::ranges::reverse(field);
    return std::bit_cast<float>(Number(field, 0, 4));
}

Bytes Floats(const std::array<double, 3>& values) {
    Bytes data;
    for (const double value : values) data += Single(value);
    return data;
}

// Between -1 and 1.
double Jitter(std::size_t channel) {
    // Depends on nothing but time and channel, so two looks at the same moment agree and a test
    // can be repeated.
    return std::fmod(43758.5453 * std::sin(Seconds() * 1298.98 + 78.233 * static_cast<double>(channel)), 1);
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
    // Called after the write has taken effect, and once however many registers it held. A refused
    // write is not logged and calls nobody.
    for (const auto& listener : listeners_) listener();
    return reply;
}

Bytes Source::AnswerFrame(const Bytes& request) {
    if ((registers[kVersionRegister] & kRequiresEnvelope) == 0) return ModbusSlave::Answer(request);
    const Bytes frame = AfterPreamble(request);
    if (frame.size() < 7 || !HasCrc(frame)) return {};
    // The length counts the cipher with its leading 5A; the other 6 bytes are the mark, the type,
    // the length itself and the CRC.
    if (frame.starts_with(Hex("B2")) && Number(frame, 2, 2) + 6 == frame.size()) return AnswerEnvelope(frame);
    // In this mode a plain request is served just at the version register, where a caller can
    // learn that an envelope is needed.
    return Number(frame, 2, 2) == kVersionRegister ? ModbusSlave::Answer(request) : "";
}

Quantities Source::Output() const {
    // With 10 s to settle, 2.5 s after a move a quarter of the way is done. Voltages and currents
    // ramp, while frequency and angles jump.
    const double progress =
        settling_seconds > 0 ? std::min((Seconds() - ramp_time_) / settling_seconds, 1.0) : 1;
    Quantities output = Steady();
    for (std::size_t phase = 0; phase < 3; ++phase) {
        output.u[phase] =
            std::lerp(ramp_start_.u[phase], output.u[phase], progress) * (1 + noise * Jitter(phase));
        output.i[phase] =
            std::lerp(ramp_start_.i[phase], output.i[phase], progress) * (1 + noise * Jitter(phase + 3));
    }
    return output;
}

Quantities Source::Steady() const {
    Quantities output = set_point;
    for (std::size_t phase = 0; phase < 3; ++phase) {
        // A voltage of 0 stays 0, so neither error nor correction can bring up a phase that is
        // switched off.
        if (output.u[phase] != 0) output.u[phase] += output.u[phase] * gain_error + correction_.u[phase];
        if (output.i[phase] == 0) continue;
        output.i[phase] += output.i[phase] * gain_error + correction_.i[phase];
        // Brings the miss to the short way round, so -359.9 counts as 0.1. A miss of 0 leaves the
        // angle exactly as it was set.
        const double miss = std::remainder(angle_error + correction_.phi[phase], 360);
        if (miss != 0) output.phi[phase] = std::fmod(output.phi[phase] + miss + 360, 360);
    }
    return output;
}

void Source::MoveTo(const Quantities& point) {
    // Must come before the other lines: Output still needs the old set point, corrections and ramp
    // time. A move during a ramp thus goes on from the level reached.
    ramp_start_ = Output();
    ramp_time_ = Seconds();
    set_point = point;
    correction_ = {};
}

// The meter built into the source agrees with it.
void Source::TakeInsideAdjust(const Bytes& data) {
    MoveTo(DecodeSetPoint(data.substr(2)));
    Set(kBuiltInMeterRegister, Floats(set_point.u) + Floats(set_point.i));
    Set(kBuiltInAnglesRegister, Floats(set_point.phi));
}

void Source::CorrectVoltages(const Bytes& data) {
    for (std::size_t phase = 0; phase < 3; ++phase) {
        // Adds up because the measured value already contains earlier corrections. Set to 220 and
        // measured at 219.5, the voltage is raised by another 0.5.
        correction_.u[phase] += set_point.u[phase] - Number(data, 2 * phase, 2) / 100.0;
    }
}

// Up to 0.3 A a current comes in microamperes.
void Source::CorrectCurrents(const Bytes& data) {
    for (std::size_t phase = 0; phase < 3; ++phase) {
        // The unit follows the set point, not the number received: at 0.25 A the value 250000 is
        // meant, at 5 A the value 50000.
        const double unit = set_point.i[phase] <= 0.3 ? 1e-6 : 1e-4;
        correction_.i[phase] += set_point.i[phase] - Number(data, 4 * phase, 4) * unit;
    }
}

void Source::CorrectAngles(const Bytes& data) {
    for (std::size_t phase = 0; phase < 3; ++phase) {
        correction_.phi[phase] += set_point.phi[phase] - Number(data, 2 * phase, 2) / 100.0;
    }
}

void Source::CorrectFromFloats(const Bytes& data) {
    // The nine floats take 36 of the 44 bytes; the rest is not read.
    for (std::size_t phase = 0; phase < 3; ++phase) {
        correction_.u[phase] += set_point.u[phase] - FloatAt(data, phase);
        correction_.i[phase] += set_point.i[phase] - FloatAt(data, 3 + phase);
        correction_.phi[phase] += set_point.phi[phase] - FloatAt(data, 6 + phase);
    }
}

// A block is a command, not memory: it does not show in later reads.
void Source::Write(int first, const Bytes& data) {
    if (first == kVersionRegister && data.size() == 2) Set(first, data);
    if (first == kVersionRegister && data.size() >= 34) TakeInsideAdjust(data);
    if (first == kSetPointRegister && data.size() >= 32) MoveTo(DecodeSetPoint(data));
    if (first == kReadingRegister && data.size() >= 6) CorrectVoltages(data);
    // The voltages were taken by the line above, so here the currents follow from byte 6 and the
    // angles from byte 18.
    if (first == kReadingRegister && data.size() == 28) {
        CorrectCurrents(data.substr(6));
        CorrectAngles(data.substr(18));
    }
    if (first == kCurrentsRegister && data.size() == 12) CorrectCurrents(data);
    if (first == kFloatReadingRegister && data.size() == 44) CorrectFromFloats(data);
}

Bytes Source::AnswerEnvelope(const Bytes& envelope) {
    const std::uint32_t type = Number(envelope, 1);
    // Type 1 works under the firmware key even when a session key is set, since its reply is what
    // hands out the session key.
    const std::string key = type == 1 || session_key.empty() ? kFirmwareKey : session_key;
    const Bytes plain = Open(envelope, key);
    if (type == 1 && plain == "GET:") {
        return Seal(type, "KEY:OLDK=" + std::to_string(session_key.size()) + session_key + ';', key);
    }
    if (type != 2 || !plain.starts_with("COMP:") || !plain.ends_with(';')) return {};
    // Strips the 5 characters in front and the semicolon. What is left is a Modbus request without
    // CRC, as Serve expects it.
    return Seal(type, "COMP:" + Serve(plain.substr(5, plain.size() - 6)) + ';', key);
}

}  // namespace sim
