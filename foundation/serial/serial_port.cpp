#include "foundation/serial/serial_port.h"

#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using platform::Parity;
using platform::StopBits;

// A line that never falls silent must not keep a frame from being sent.
constexpr int kMaxDiscardPasses = 256;

Parity ParityOf(std::string_view letter) {
    if (letter == "N") return Parity::None;
    if (letter == "O") return Parity::Odd;
    if (letter == "M") return Parity::Mark;
    if (letter == "S") return Parity::Space;
    return Parity::Even;
}

StopBits StopBitsOf(std::string_view text) {
    if (text == "1.5") return StopBits::OneAndAHalf;
    return text == "2" ? StopBits::Two : StopBits::One;
}

bool WriteHex(const PortHandle& port, std::string_view hex, int byte_delay_ms) {
    if (!IsHex(hex) || hex.size() / 2 > kTransferLimit) return false;
    const Bytes bytes = FromHex(hex);
    ClearRecv(port);
    if (byte_delay_ms == 0) return WriteBytes(port, bytes);
    for (const char byte : bytes) {
        if (!WriteBytes(port, {&byte, 1})) return false;
        Delay(byte_delay_ms / 1000.0);
    }
    return true;
}

}  // namespace

std::optional<platform::LineSettings> ParseSettings(std::string_view text) {
    const std::optional<int> baud = TryTextToInt(GetCommaField(text, 1));
    const std::optional<int> data_bits = TryTextToInt(GetCommaField(text, 3));
    if (!baud || !data_bits) return std::nullopt;
    return {
        {*baud, ParityOf(UpperCase(GetCommaField(text, 2))), *data_bits, StopBitsOf(GetCommaField(text, 4))}};
}

PortHandle OpenDevice(int port_no, std::string_view settings) {
    PortHandle port{platform::OpenPort(port_no), PortHandle::Owner::Library};
    ApplySettings(port, settings);
    return port;
}

bool ApplySettings(const PortHandle& port, std::string_view settings) {
    const auto line = ParseSettings(settings);
    if (port && line && platform::ConfigurePort(port.Value(), *line)) {
        port.NoteBaud(line->baud);
        return true;
    }
    port.Close();
    return false;
}

bool ResetCommPort(const PortHandle& port, std::string_view settings) {
    if (!ApplySettings(port, settings)) return false;
    port.KeepBaud();
    ClearRecv(port);
    return true;
}

bool SetBaudRate(const PortHandle& port, int baud) {
    if (!port) return false;
    if (platform::BaudRate(port.Value()) != baud) {
        if (!platform::ChangeBaudRate(port.Value(), baud)) {
            port.Close();
            return false;
        }
        ClearRecv(port);
    }
    port.NoteBaud(baud);
    return true;
}

bool RunsAtRateOf(const PortHandle& port, std::string_view settings) {
    const auto line = ParseSettings(settings);
    return port.Baud() == 0 || !line || line->baud == port.Baud();
}

void ClearRecv(const PortHandle& port) {
    for (int pass = 0; pass < kMaxDiscardPasses; ++pass) {
        if (port.Read(kTransferLimit).empty()) return;
        PumpMessagesOnce();
    }
}

bool WriteBytes(const PortHandle& port, ByteView bytes) {
    return bytes.size() <= kTransferLimit && port.Write(bytes);
}

bool OutPutComm(const PortHandle& port, std::string_view command) {
    ClearRecv(port);
    DebugLogAt(2, PortTag("OutPutComm", port), Cat(ToHex(command), "||", command));
    return WriteBytes(port, command);
}

bool HexSend(const PortHandle& port, std::string_view hex, int byte_delay_ms) {
    const bool sent = WriteHex(port, hex, byte_delay_ms);
    DebugLogAt(2, PortTag("hexsend", port), Loggable(hex));
    return sent;
}

bool HexSendLogged(const PortHandle& port, std::string_view hex) {
    DebugLogAt(2, PortTag("bzbsend", port), hex);
    return WriteHex(port, hex, 0);
}

std::string PortTag(std::string_view name, const PortHandle& port) {
    return Cat(name, '(', port.Value(), ')');
}

std::string ByteCount(std::string_view hex) { return Cat(hex.size() / 2, " bytes"); }

std::string Loggable(std::string_view hex) {
    for (std::string_view rest = hex; rest.size() > 8; rest.remove_prefix(2)) {
        if (IsOneOf(rest.substr(0, 6), "B20100", "B20200", "B20201")) return ByteCount(hex);
    }
    return std::string{hex};
}

}  // namespace qkcom
