#include "stdmeter/reading.h"

#include <exception>

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/state/options.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

namespace qkcom {
namespace {

void ApplyTransformerRatios(Power_Data& reading) {
    const HostOptions& options = Options();
    for (const int phase : kPhases) {
        const double phase_ratio = OfPhase(phase, options.HmcIPhaseA, options.HmcIPhaseB, options.HmcIPhaseC);
        reading.U(phase) = reading.U(phase) * options.HmcUNum / options.HmcUDen;
        reading.I(phase) = reading.I(phase) * options.HmcINum / (options.HmcIDen * phase_ratio);
    }
}

std::string CallReader(const ReadRequest& request) {
    if (NamesNoMeter(request.model)) return kRecvBad;
    const std::string reply =
        DriverFor(request.model, request.ForLibrary() ? kMainRoute : kRecordRead).read(request);
    return IsRecvBad(reply) ? kRecvBad : reply;
}

// The reader fills a copy: the closed loop would write half a reading back to the source.
std::string Read(ReadRequest request, Decode decode, Power_Data& record) {
    Power_Data reading = record;
    if (decode == Decode::Yes) request.record = &reading;
    try {
        std::string reply = CallReader(request);
        if (request.record && reply != kRecvBad) {
            ApplyTransformerRatios(reading);
            record = reading;
        }
        DebugLogAt(2, PortTag("readstdmeter", request.port), reply);
        return reply;
    } catch (const std::exception& error) {
        DebugLog(request.ForLibrary() ? "Read_Stand_Meter_Error" : "Read_Stand_Meter_1_Error", error.what());
        return kRecvBad;
    }
}

}  // namespace

std::string ReadStdMeter(TSerialPort* slot, Decode decode) {
    if (!HandleOf(slot)) {
        DebugLog("Read_Standard_Meter_ERR", "commhandle=0");
        return kRecvBad;
    }
    return Read({.model = Meter().StdMeterModel, .port = slot->Handle, .entry = slot}, decode,
                Meter().MeasuredData);
}

bool ReadMeter(TSerialPort* slot, int tries) {
    return Retry({tries}, [&] { return !IsRecvBad(ReadStdMeter(slot, Decode::Yes)); });
}

std::string ReadStdMeterTo(const std::string& model, const PortHandle& port, Decode decode,
                           Power_Data& record) {
    return Read({.model = model, .port = port}, decode, record);
}

double GetMeasuredPhaseCurrent(int phase) {
    return IsOneOf(phase, 1, 2, 3) ? Meter().MeasuredData.I(phase - 1) : 0;
}

}  // namespace qkcom
