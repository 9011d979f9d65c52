// The table of the library's COM ports, and the slots that say which device is on which. A port is opened
// on first use and stays open; an entry keeps its number and what is known of its meter even when closed.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/serial/serial_port.h"
#include "foundation/state/gear_info.h"
#include "foundation/state/library_state.h"

namespace qkcom {

struct TSerialPort {
    int PortNo = 0;  // 0: the entry is free
    std::string Settings;
    PortHandle Handle;

    // The standard meter on this port, as its model set-up left it.
    std::string Model;
    TGearInfo GearInfo;
    bool ThreePhaseIndependent = false;
    int SampleTime = 0;
    double PollDelay = 0;
    double BpGrade1 = 0, BpGrade2 = 0;
    double StableGrade1 = 0, StableGrade2 = 0, StableGrade3 = 0, StableGrade4 = 0;
};

struct PortRegistry {
    std::array<TSerialPort, 100> PortTable;
    std::mutex Lock;  // against the port probes; never held across a wait

    // Dll_Port_Close empties the slots, and may do so during any wait. The entries stay where they are.
    TSerialPort* SourcePort = nullptr;
    std::array<TSerialPort*, 11> StdMeterPort{};  // 0 is the main meter
    TSerialPort* ErrUnitPort = nullptr;
    int StdMeterIndex = 0;  // the meter that the source output uses

    std::string SourcePortSetting = kDefaultPortSetting;
    std::string StdMeterPortSetting = kDefaultPortSetting;
    std::string ErrUnitPortSetting = kDefaultPortSetting;
};

inline PortRegistry& Ports() { return LibraryState<PortRegistry>(); }

// The slot of the main standard meter.
inline TSerialPort*& MainMeter() { return Ports().StdMeterPort[0]; }

// A device that has no port of its own is on the source's line. Hands back the slot, which stays empty while
// the source's is.
inline TSerialPort* ShareSourceLine(TSerialPort*& slot) {
    if (!slot) slot = Ports().SourcePort;
    return slot;
}

// A closed handle for an empty slot. Take this copy for anything that waits: the entry's own handle can be
// replaced by a nested call.
inline PortHandle HandleOf(const TSerialPort* slot) { return slot ? slot->Handle : PortHandle{}; }
inline PortHandle SourceHandle() { return HandleOf(Ports().SourcePort); }
inline PortHandle MainMeterHandle() { return HandleOf(MainMeter()); }

struct OpenedPort {
    TSerialPort* Entry = nullptr;
    PortHandle Handle;
    std::string ErrMsg;

    explicit operator bool() const { return Entry != nullptr; }
};

// Finds or claims the entry of a port and sees to it that the port is open with these settings. A host call
// nested in the pause after a change that leaves the line at other settings has them applied again, up to
// three times: the caller's frame follows at once.
OpenedPort SetSerialPort(int port_no, std::string_view settings);

// SetSerialPort for a device slot, which is left alone on failure.
bool OpenCommPortEntry(TSerialPort*& slot, std::string_view settings, int port_no);
inline bool OpenSourcePort(int port_no) {
    return OpenCommPortEntry(Ports().SourcePort, Ports().SourcePortSetting, port_no);
}
inline bool OpenStdMeterPort(int port_no) {
    return OpenCommPortEntry(MainMeter(), Ports().StdMeterPortSetting, port_no);
}
inline bool OpenErrUnitPort(int port_no) {
    return OpenCommPortEntry(Ports().ErrUnitPort, Ports().ErrUnitPortSetting, port_no);
}

// SetSerialPort for the entry that a slot holds, which need not carry a port number of its own (a host's
// handle): for a device that talks on a slot's port without asking for it by number. A closed port stays
// closed.
OpenedPort ApplySlotSettings(TSerialPort& entry, std::string_view settings);

// Before a frame to the source: when another device on the source's line (a bus or meter opened on its
// port) has left its parity, data or stop bits there, the line gets the source's. The rate is the source's
// too, unless a sender has just given the line one for its frames. A setting that does not convert, or an
// empty slot, changes nothing.
void KeepSourceSettings();

// For a device that talks on an entry which another device's call may be in the middle of using, as the run
// lamp does inside an output: `talk` runs with the device's own settings on the line, applied as
// SetSerialPort applies them. When the line held another device's settings, it then gets those back, at the
// rate it ran at, for the call that goes on with it. A closed port stays closed.
void TalkAtOwnSettings(TSerialPort& entry, std::string_view settings, const std::function<void()>& talk);

// SetSerialPort for a device that has no slot; a closed handle on failure.
PortHandle OpenCommPortIndex(std::string_view settings, int port_no);

// Opens a port outside the table, for the host to keep; a closed handle on failure.
PortHandle OpenComm(int port_no, std::string_view settings);

// Empties the slots too.
void CloseAllPorts();

}  // namespace qkcom
