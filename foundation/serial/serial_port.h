// Opening a port with a settings text such as "9600,N,8,1", and sending on it. Every send first discards
// what is queued, and is false when the port is closed or its driver refuses the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/serial/port_handle.h"
#include "foundation/text/bytes.h"

namespace qkcom {

inline constexpr char kDefaultPortSetting[] = "9600,N,8,1";

// The most that one send may carry and one receive takes in.
inline constexpr std::size_t kTransferLimit = 4096;

// The line that a settings text gives; nothing when its rate or size does not convert.
std::optional<platform::LineSettings> ParseSettings(std::string_view text);

// Neither waits, so both may run under a lock. A port that refuses its settings is closed.
PortHandle OpenDevice(int port_no, std::string_view settings);
bool ApplySettings(const PortHandle& port, std::string_view settings);

// ApplySettings, then ClearRecv.
bool ResetCommPort(const PortHandle& port, std::string_view settings);

// Changes the baud rate when it differs, for the one device that a sender is about to talk to. The port's
// settings stay as they are: its next user through the port table gets their rate back. A port that refuses
// is closed.
bool SetBaudRate(const PortHandle& port, int baud);

// False when a sender has left the line at another rate than these settings give. A host's port whose rate
// the library never set is taken to run as its settings say.
bool RunsAtRateOf(const PortHandle& port, std::string_view settings);

void ClearRecv(const PortHandle& port);

// One write, without discarding anything first.
bool WriteBytes(const PortHandle& port, ByteView bytes);

// An ASCII command.
bool OutPutComm(const PortHandle& port, std::string_view command);

// Hex text; false, with nothing written, when it holds a character that is no hex digit. With a byte delay,
// each byte is written by itself and followed by that pause.
bool HexSend(const PortHandle& port, std::string_view hex, int byte_delay_ms = 0);

// HexSend under the log tag of the standard meters.
bool HexSendLogged(const PortHandle& port, std::string_view hex);

// "name(1234)": the log tag of something that happens on a port.
std::string PortTag(std::string_view name, const PortHandle& port);

// Cipher bytes beside their plain text would give away the source's key, so the log only gets their count.
std::string ByteCount(std::string_view hex);

// The hex text itself, or its ByteCount when it holds the head of an envelope. A late envelope can turn up
// in any receive.
std::string Loggable(std::string_view hex);

}  // namespace qkcom
