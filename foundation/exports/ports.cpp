// The exports that configure the ports, trade handles with the host and reach the register link directly.
#include "qkcom/ports.h"

#include <algorithm>

#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/text.h"

using namespace qkcom;

namespace {

bool InSomeSlot(const TSerialPort& entry) {
    const PortRegistry& ports = Ports();
    return ports.SourcePort == &entry || ports.ErrUnitPort == &entry ||
           std::ranges::count(ports.StdMeterPort, &entry) > 0;
}

// An empty slot gets the first entry that has no open port, whatever its number. One that another device's
// slot holds while its port is closed stays that device's: the host's port is for this one.
bool FillSlot(TSerialPort*& slot) {
    if (slot) return true;
    auto* entry = std::ranges::find_if(
        Ports().PortTable, [](const TSerialPort& port) { return !port.Handle && !InSomeSlot(port); });
    if (entry != Ports().PortTable.end()) slot = entry;
    return slot != nullptr;
}

// A port that the library opened would be out of reach once replaced, and locked until unload, so it is
// closed unless another entry still holds it. A host's port stays the host's.
void HandOver(TSerialPort& entry, qk_handle handle) {
    const PortHandle replaced = entry.Handle;
    entry.Handle = PortHandle{handle};
    if (!replaced.IsLibrarys() || replaced.Value() == handle) return;
    const auto holds = [&](const TSerialPort& other) { return other.Handle.Value() == replaced.Value(); };
    if (std::ranges::none_of(Ports().PortTable, holds)) replaced.Close();
}

bool SetComInfo(TSerialPort*& slot, std::string& class_settings, qk_handle handle,
                const std::string& settings, int port_no) {
    if (!Contains(settings, ",")) return false;
    const std::scoped_lock lock{Ports().Lock};
    class_settings = settings;
    if (!FillSlot(slot)) return false;
    slot->PortNo = port_no;
    slot->Settings = settings;
    HandOver(*slot, handle);
    return true;
}

bool GetComInfo(const TSerialPort* slot, int32_t& port_no, int32_t& handle, TextOut settings) {
    const std::scoped_lock lock{Ports().Lock};
    port_no = slot ? slot->PortNo : 0;
    handle = static_cast<int32_t>(HandleOf(slot).Value());
    settings.Set(slot ? slot->Settings : kDefaultPortSetting);
    return slot != nullptr;
}

}  // namespace

void Dll_Port_Close() {
    Guarded([] {
        CloseAllPorts();
        ForgetSourceIfEnvelopeLost();
        ForgetSourceIfKeyMissing();
    });
}

qk_bool ConfigDevicePortInfo(const char* info) {
    return Guarded([&] {
        Ports().SourcePortSetting = GetKeyValue(Text(info), "source");
        Ports().StdMeterPortSetting = GetKeyValue(Text(info), "stdmeter");
        Ports().ErrUnitPortSetting = GetKeyValue(Text(info), "errunit");
    });
}

int32_t GetComHandle() {
    return Guarded([] { return static_cast<int32_t>(SourceHandle().Value()); });
}

void SetComHandle(qk_handle handle) {
    Guarded([&] {
        PortRegistry& ports = Ports();
        const std::scoped_lock lock{ports.Lock};
        const bool was_empty = !ports.SourcePort;
        if (!FillSlot(ports.SourcePort)) return;
        HandOver(*ports.SourcePort, handle);
        if (was_empty) ports.SourcePort->Settings = ports.SourcePortSetting;
    });
}

qk_bool SetSourceComInfo(qk_handle handle, const char* settings, int32_t port) {
    return Guarded([&] {
        return SetComInfo(Ports().SourcePort, Ports().SourcePortSetting, handle, Text(settings), port);
    });
}

qk_bool SetStdMeterComInfo(qk_handle handle, const char* settings, int32_t port) {
    return Guarded(
        [&] { return SetComInfo(MainMeter(), Ports().StdMeterPortSetting, handle, Text(settings), port); });
}

qk_bool SetErrUnitComInfo(qk_handle handle, const char* settings, int32_t port) {
    return Guarded([&] {
        return SetComInfo(Ports().ErrUnitPort, Ports().ErrUnitPortSetting, handle, Text(settings), port);
    });
}

qk_bool GetSourceComInfo(int32_t* port, int32_t* handle, char** settings) {
    return Guarded([&] { return GetComInfo(Ports().SourcePort, Out(port), Out(handle), TextOut{settings}); });
}

qk_bool GetStdmeterComInfo(int32_t* port, int32_t* handle, char** settings) {
    return Guarded([&] { return GetComInfo(MainMeter(), Out(port), Out(handle), TextOut{settings}); });
}

qk_bool GetErrUnitComInfo(int32_t* port, int32_t* handle, char** settings) {
    return Guarded(
        [&] { return GetComInfo(Ports().ErrUnitPort, Out(port), Out(handle), TextOut{settings}); });
}

qk_bool EnterEncryptMode(int64_t /*reserved*/, uint8_t port) {
    return Guarded([&] { return OpenSourcePort(port) && DetectSourceProtocol(SourceHandle()); });
}

qk_bool Read_Reg(char** hex, qk_handle handle, int32_t slave, int32_t first_register, int32_t count) {
    return Guarded([&] {
        const TextOut out{hex};
        out.Set("");
        const std::optional<Bytes> registers = MRead(PortHandle{handle}, slave, first_register, count);
        if (registers) out.Set(ToHex(*registers));
        return registers.has_value();
    });
}
