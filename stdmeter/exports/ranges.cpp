// The exports by which the host sets the standard meter's ranges itself.
#include "foundation/exports/boundary.h"
#include "foundation/serial/port_registry.h"
#include "qkcom/stdmeter/meter_ranges.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/ranges/range_setting.h"

using namespace qkcom;

qk_bool Set_Standard_Meter_Range(int32_t wiring, double volts, double amperes, const char* model,
                                 uint8_t port) {
    return Guarded([&] {
        StdMeter_SetupModel(Text(model));
        TSerialPort* meter = nullptr;
        return OpenCommPortEntry(meter, Ports().StdMeterPortSetting, port) &&
               SetStdMeterRange(HandleOf(meter), wiring, volts, amperes);
    });
}

qk_bool SetStdMeterPara(const char* model, int32_t wiring, double volts, double amperes, int32_t port) {
    return Guarded([&] {
        Meter().StdMeterModel = Text(model);
        const OpenedPort meter = SetSerialPort(port, kDefaultPortSetting);
        return meter && RangeSetterFor(Meter().StdMeterModel, kPlainRangeSetting)(meter.Handle, wiring, volts,
                                                                                  amperes);
    });
}

void Set_Standard_Meter_SameRange() {
    Guarded([] { Meter().StdMeterSameRange = true; });
}
