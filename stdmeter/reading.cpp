/*
 * Reads a standard meter through the driver of its model and stores the result as one complete
 * record. The public reading functions all end in Read, which lets the driver fill a copy, scales
 * it by the transformer ratios and then replaces the record. The reads for the library go to the
 * shared MeasuredData, while ReadStdMeterTo takes the caller's record. A failure or an exception
 * comes out as kRecvBad and leaves the record alone.
 */
#include "stdmeter/reading.h"

#include <cmath>
#include <exception>
#include <limits>

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/state/options.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

namespace qkcom {
namespace {

// With a current ratio of 100 to 5 and a phase ratio of 1, a measured 5 A becomes 100 A.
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
    // Turns every form of bad reply into the one value that Read compares with.
    return IsRecvBad(reply) ? kRecvBad : reply;
}

struct Reading {
    std::string reply = kRecvBad;
    std::optional<double> total_power;  // not every meter reports the total active power
};

// The reader fills a copy: the closed loop would write half a reading back to the source. A reader stores
// only what its meter reports; where that is no total active power, the record keeps the one it had.
Reading Read(ReadRequest request, Decode decode, Power_Data& record) {
    Power_Data reading = record;
    // Not a number marks the total as not reported; zero would not do, as it is a valid power.
    reading.PSum = std::numeric_limits<double>::quiet_NaN();
    if (decode == Decode::Yes) request.record = &reading;
    try {
        Reading result;
        result.reply = CallReader(request);
        if (request.record && result.reply != kRecvBad) {
            ApplyTransformerRatios(reading);
            if (std::isnan(reading.PSum)) {
                reading.PSum = record.PSum;
            } else {
                result.total_power = reading.PSum;
            }
            // Assigned only once scaling and the total are settled, so the record changes as a
            // whole.
            record = reading;
        }
        DebugLogAt(2, PortTag("readstdmeter", request.port), result.reply);
        return result;
    } catch (const std::exception& error) {
        DebugLog(request.ForLibrary() ? "Read_Stand_Meter_Error" : "Read_Stand_Meter_1_Error", error.what());
        return {};
    }
}

Reading ReadForLibrary(TSerialPort* slot, Decode decode) {
    // Must come before the handle is taken from the slot below.
    if (!HandleOf(slot)) {
        DebugLog("Read_Standard_Meter_ERR", "commhandle=0");
        return {};
    }
    return Read(
        {.model = Meter().StdMeterModel, .port = slot->Handle, .h_model = Meter().HModelFlag, .entry = slot},
        decode, Meter().MeasuredData);
}

}  // namespace

std::string ReadStdMeter(TSerialPort* slot, Decode decode) { return ReadForLibrary(slot, decode).reply; }

bool ReadMeter(TSerialPort* slot, int tries) {
    return Retry({tries}, [&] { return !IsRecvBad(ReadStdMeter(slot, Decode::Yes)); });
}

// Retries only bad replies. A good reply without a total ends the loop and gives an empty result,
// as does failure of the last try.
std::optional<double> ReadTotalActivePower(TSerialPort* slot, int tries) {
    std::optional<double> watts;
    Retry({tries}, [&] {
        const Reading reading = ReadForLibrary(slot, Decode::Yes);
        watts = reading.total_power;
        return !IsRecvBad(reading.reply);
    });
    return watts;
}

std::string ReadStdMeterTo(const ReadRequest& request, Decode decode, Power_Data& record) {
    return Read(request, decode, record).reply;
}

// Phases count from 1 here but from 0 in the record. Gives the stored value without a new reading,
// and 0 for any other phase number.
double GetMeasuredPhaseCurrent(int phase) {
    return IsOneOf(phase, 1, 2, 3) ? Meter().MeasuredData.I(phase - 1) : 0;
}

}  // namespace qkcom
