#include "foundation/links/bus/run_state.h"

#include "foundation/files/settings_files.h"
#include "foundation/links/bus/err_unit_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/text.h"

namespace qkcom {

void SetRunState(Lamp state) {
    constexpr std::uint8_t kLampCommand = 0x33;
    TSerialPort*& bus = Ports().ErrUnitPort;
    ShareSourceLine(bus);

    LampState& lamp = RunLamp();
    lamp.RunState = state;
    // A repeat of what the lamp shows changes nothing on it, even when its answer goes missing.
    if (lamp.Heard != state || lamp.HeardOn != bus) lamp.Heard = Lamp::Unset;
    MirrorRunState();
    if (!bus) return;
    const auto known = lamp.AlarmLedPresent.find(bus);
    if (known != lamp.AlarmLedPresent.end() && !known->second) return;

    TSerialPort* const asked_on = bus;
    const Bytes frame = ErrUnitFrame({1, kCommonBoard, kLampCommand, Cat(static_cast<int>(state))});
    bool answered = false;
    // The lamp listens at the bus's settings, whichever device the line was last set for.
    TalkAtOwnSettings(*asked_on, Ports().ErrUnitPortSetting,
                      [&] { answered = ErrUnit_SendFrame(HandleOf(asked_on), frame).has_value(); });
    LampState& now = RunLamp();
    bool& present = now.AlarmLedPresent[asked_on];  // a call nested in the wait may have decided too
    present = present || answered;
    if (!answered || now.RunState != state) return;  // a call nested in the wait has told the lamp since
    now.Heard = state;
    now.HeardOn = asked_on;
}

bool LampShows(Lamp state) {
    const LampState& lamp = RunLamp();
    const TSerialPort* const bus = Ports().ErrUnitPort ? Ports().ErrUnitPort : Ports().SourcePort;
    return lamp.RunState == state && lamp.Heard == state && lamp.HeardOn == bus;
}

void MirrorRunState() { WriteParaState("BenchPara", "Runstate", Cat(static_cast<int>(RunLamp().RunState))); }

}  // namespace qkcom
