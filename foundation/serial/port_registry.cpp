#include "foundation/serial/port_registry.h"

#include <algorithm>
#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr double kPauseAfterSettingsChange = 0.1;

// What was done under the lock, and the pause that the line needs for it.
struct Outcome {
    OpenedPort port;
    std::optional<double> pause{};
};

Outcome Succeeded(TSerialPort& entry, std::optional<double> pause = {}) {
    return {{&entry, entry.Handle, ""}, pause};
}

Outcome Failed(std::string message, int log_level = 0) {
    if (log_level > 0) DebugLogAt(log_level, "SetSerialportError", message);
    return {{nullptr, {}, std::move(message)}};
}

PortHandle OpenUnlessInTable(int port_no, std::string_view settings) {
    for (const TSerialPort& entry : Ports().PortTable) {
        if (entry.PortNo != port_no || !entry.Handle) continue;
        DebugLog("opencomm", Cat("port is already opened! handle:", entry.Handle.Value()));
        return {};
    }
    return OpenDevice(port_no, settings);
}

TSerialPort* FindOrClaim(int port_no, const std::string& settings) {
    auto& table = Ports().PortTable;
    auto* entry = std::ranges::find(table, port_no, &TSerialPort::PortNo);
    if (entry != table.end()) return entry;
    // A free entry may hold a handle from SetComHandle, which so gets its number.
    entry = std::ranges::find(table, 0, &TSerialPort::PortNo);
    if (entry == table.end()) return nullptr;
    entry->PortNo = port_no;
    entry->Settings = settings;
    return entry;
}

Outcome Open(TSerialPort& entry, const std::string& settings) {
    const bool had_settings = !entry.Settings.empty();
    if (!settings.empty()) entry.Settings = settings;
    if (entry.Settings.empty()) return Failed(Cat("COM", entry.PortNo, ":portsetting is blank"));

    entry.Handle = OpenUnlessInTable(entry.PortNo, entry.Settings);
    if (entry.Handle) return Succeeded(entry, Config().Waittime4open);
    entry.Settings.clear();
    return had_settings ? Failed(Cat("OpenCommPort failed：portNo=", entry.PortNo), 1) : Failed("");
}

Outcome ChangeSettings(TSerialPort& entry, const std::string& settings) {
    const bool new_settings = entry.Settings != settings;
    entry.Settings = settings;
    if (ApplySettings(entry.Handle, settings)) {
        // Only a sender's rate for its own device is given back after a wait, never the host's choice.
        if (new_settings) entry.Handle.KeepBaud();
        return Succeeded(entry, kPauseAfterSettingsChange);
    }
    return Failed(Cat("COM", entry.PortNo, ":portsetting is refused;"), 1);
}

bool RunsAsAsked(const TSerialPort& entry, std::string_view settings) {
    return entry.Settings == settings && RunsAtRateOf(entry.Handle, settings);
}

// An open entry, at these settings.
Outcome EnsureSettings(TSerialPort& entry, const std::string& settings) {
    return RunsAsAsked(entry, settings) ? Succeeded(entry) : ChangeSettings(entry, settings);
}

Outcome EnsureOpen(int port_no, const std::string& settings) {
    const std::scoped_lock lock{Ports().Lock};
    TSerialPort* entry = FindOrClaim(port_no, settings);
    if (!entry) return Failed("resource is limit to 1000 ports ", 2);
    return entry->Handle ? EnsureSettings(*entry, settings) : Open(*entry, settings);
}

void Settle(const PortHandle& port, double pause) {
    ClearRecv(port);
    Delay(pause);
}

// For a frame that follows at once: a host call that runs in the settings pause, a sign-on say, may leave the
// line at settings of its own, and the frame would reach no one.
constexpr int kTriesBeforeAFrame = 3;

// Applies the settings and gives the line its pause; applies them again, `tries` times at most, while a call
// nested in the pause has left others.
OpenedPort SettleAt(std::string_view settings, int tries, const std::function<Outcome()>& apply) {
    for (int tried = 1;; ++tried) {
        const auto [port, pause] = apply();
        if (!pause) return port;
        Settle(port.Handle, *pause);
        const std::scoped_lock lock{Ports().Lock};
        if (tried >= tries || settings.empty() || !port.Entry->Handle || RunsAsAsked(*port.Entry, settings)) {
            return port;
        }
    }
}

OpenedPort ApplyToEntry(TSerialPort& entry, std::string_view settings, int tries) {
    return SettleAt(settings, tries, [&]() -> Outcome {
        const std::scoped_lock lock{Ports().Lock};
        if (!entry.Handle) return {};
        return EnsureSettings(entry, std::string{settings});
    });
}

}  // namespace

// The entry holds its handle before the pause, so that a Power_Off nested in that pause finds the port open.
OpenedPort SetSerialPort(int port_no, std::string_view settings) {
    return SettleAt(settings, kTriesBeforeAFrame, [&] { return EnsureOpen(port_no, std::string{settings}); });
}

OpenedPort ApplySlotSettings(TSerialPort& entry, std::string_view settings) {
    return ApplyToEntry(entry, settings, kTriesBeforeAFrame);
}

void KeepSourceSettings() {
    std::unique_lock lock{Ports().Lock};
    TSerialPort* const entry = Ports().SourcePort;
    if (!entry || !entry->Handle) return;
    const std::string& own_text = Ports().SourcePortSetting;
    const auto own = ParseSettings(own_text);
    const auto left = ParseSettings(entry->Settings);
    const auto framing = [](platform::LineSettings line) {
        line.baud = 0;
        return line;
    };
    // The rates are the business of the senders that set them for their frames, and of the waits that give
    // them back.
    if (!own || !left || framing(*own) == framing(*left)) return;
    const int rate = entry->Handle.Baud();
    const int baud = rate != 0 && rate != left->baud ? rate : own->baud;
    const std::string settings = Cat(baud, own_text.substr(own_text.find(',')));
    lock.unlock();
    ApplySlotSettings(*entry, settings);
}

void TalkAtOwnSettings(TSerialPort& entry, std::string_view settings, const std::function<void()>& talk) {
    std::unique_lock lock{Ports().Lock};
    const std::string before = entry.Settings;
    const int rate_before = entry.Handle.Baud();
    // An empty text would close the line under the call that is using it.
    const bool as_found = !entry.Handle || settings.empty() || RunsAsAsked(entry, settings);
    lock.unlock();
    if (!as_found) ApplySlotSettings(entry, settings);
    talk();
    // A line that held the device's own settings at a rate that a sender gave it for another device (the
    // clock-test board's) stays at them: that sender sets its rate again, and the device's next frame finds
    // its own. Nor does a line that a call nested in the waits has given settings of its own get others.
    const auto still_at = [&](std::string_view text) {
        const std::scoped_lock relock{Ports().Lock};
        return entry.Settings == text;
    };
    if (as_found || before == settings || !still_at(settings)) return;
    // No frame of the device follows: a host call nested in this pause has the last word.
    if (!before.empty()) ApplyToEntry(entry, before, 1);
    if (rate_before != 0 && still_at(before.empty() ? settings : before)) {
        SetBaudRate(HandleOf(&entry), rate_before);
    }
}

bool OpenCommPortEntry(TSerialPort*& slot, std::string_view settings, int port_no) {
    DebugLog("OpenCommPort", Cat("portnum,PortSetting:", port_no, '|', settings));
    const OpenedPort port = SetSerialPort(port_no, settings);
    if (port) {
        slot = port.Entry;
    } else {
        DebugLog("OpenCommPortErr", port.ErrMsg);
    }
    return static_cast<bool>(port);
}

PortHandle OpenCommPortIndex(std::string_view settings, int port_no) {
    DebugLog("OpenCommPort", Cat("portnum:", port_no));
    return SetSerialPort(port_no, settings).Handle;
}

PortHandle OpenComm(int port_no, std::string_view settings) {
    std::unique_lock lock{Ports().Lock};
    PortHandle port = OpenUnlessInTable(port_no, settings);
    lock.unlock();
    if (port) Settle(port, Config().Waittime4open);
    return port;
}

void CloseAllPorts() {
    PortRegistry& ports = Ports();
    const std::scoped_lock lock{ports.Lock};
    ports.SourcePort = nullptr;
    ports.StdMeterPort.fill(nullptr);
    ports.ErrUnitPort = nullptr;
    for (const TSerialPort& entry : ports.PortTable) entry.Handle.Close();
}

}  // namespace qkcom
