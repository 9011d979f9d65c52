#include "bench/bus/unit_bus.h"

#include "foundation/links/bus/err_unit_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr std::uint8_t kUnitKind = 0x01;

UnitReply AsReply(const std::optional<Bytes>& raw) { return {raw.has_value(), raw.value_or(kRecvBad)}; }

}  // namespace

Bytes UnitReply::Field(std::size_t first, std::size_t last) const {
    return MidText(Raw, first, last - first + 1);
}

std::string UnitReply::Trimmed(std::size_t first, std::size_t last) const {
    return std::string{Trim(Field(first, last))};
}

UnitBus::UnitBus(int port_no) {
    if (OpenErrUnitPort(port_no)) port_ = HandleOf(Ports().ErrUnitPort);
}

UnitBus UnitBus::InItsSlot() {
    UnitBus bus;
    if (TSerialPort* const slot = Ports().ErrUnitPort) {
        bus.port_ = ApplySlotSettings(*slot, Ports().ErrUnitPortSetting).Handle;
    }
    return bus;
}

UnitReply UnitBus::Send(std::uint8_t address, std::uint8_t command, const Bytes& data) const {
    return SendFrame(ErrUnitFrame({kUnitKind, address, command, data}));
}

UnitReply UnitBus::SendFrame(const Bytes& frame) const {
    return port_ ? AsReply(ErrUnit_SendFrame(port_, frame)) : UnitReply{};
}

UnitReply UnitBus::Ask(std::uint8_t address, std::uint8_t command, const Bytes& data) const {
    UnitReply reply = Send(address, command, data);
    return address == kBroadcast ? UnitReply{} : reply;
}

UnitReply UnitBus::BroadcastTwice(double pause, std::uint8_t command, const Bytes& data) const {
    if (!port_) return {};
    Send(kBroadcast, command, data);
    Delay(pause);
    return Send(kBroadcast, command, data);
}

UnitReply UnitBus::SendToClockBoard(std::uint8_t command, const Bytes& data) const {
    if (!port_) return {};
    return AsReply(ErrUnit_SendClockFrame(port_, ErrUnitFrame({kUnitKind, kClockBoard, command, data})));
}

}  // namespace qkcom
