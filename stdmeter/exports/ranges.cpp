// The exports by which the host sets the standard meter's ranges itself.
#include "foundation/exports/boundary.h"
#include "foundation/serial/port_registry.h"
#include "qkcom/stdmeter/meter_ranges.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/ranges/range_setting.h"
#include "stdmeter/ranges/read_back.h"

using namespace qkcom;

qk_bool Set_Standard_Meter_Range(int32_t wiring, double volts, double amperes, const char* model,
                                 uint8_t port) {
    return Guarded([&] {
        StdMeter_SetupModel(Text(model));
        TSerialPort* meter = nullptr;
        if (!OpenCommPortEntry(meter, Ports().StdMeterPortSetting, port)) return false;
        return SetByHand(meter->GearInfo, SetStdMeterRange(HandleOf(meter), wiring, volts, amperes));
    });
}

qk_bool SetStdMeterPara(const char* model, int32_t wiring, double volts, double amperes, int32_t port) {
    return Guarded([&] {
        Meter().StdMeterModel = Text(model);
        const OpenedPort meter = SetSerialPort(port, kDefaultPortSetting);
        if (!meter) return false;
        RangeSetter* const set_range = RangeSetterFor(Meter().StdMeterModel, kPlainRangeSetting);
        return SetByHand(meter.Entry->GearInfo, set_range(meter.Handle, wiring, volts, amperes));
    });
}

void Set_Standard_Meter_SameRange() {
    Guarded([] { Meter().StdMeterSameRange = true; });
}
