#include "stdmeter/families/a3/common_meter.h"

#include <vector>

#include "foundation/files/debug_log.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr std::size_t kLeastFields = 30;

void ReadPhaseMode(TSerialPort& meter) {
    const TextAnswer answer = StdMeterCmdAsc("READ:PHASEMODE=?", meter.PortNo);
    if (!answer) return DebugLog("ReadCommonStdMeter_PHASEMODE_ERR", answer.Err);
    if (const std::optional<int> mode = TryTextToInt(GetKeyValue(answer.Reply, "PHASEMODE"))) {
        meter.GearInfo.LastPhaseType = WiringOfPhaseMode(*mode, meter.GearInfo.PhaseNum);
    }
}

// What the wiring mode does not measure stays as it is in `record`.
Power_Data WithReading(Power_Data record, const std::vector<std::string>& fields, int wiring) {
    const auto field = [&](int number) { return TextToFloat(fields.at(number - 1)); };
    for (const int phase : kPhases) record.I(phase) = field(1 + phase);
    if (IsThreeWire(wiring)) {
        record.Ua = field(7);
        record.Uc = field(8);
        record.PhiA = field(25);
        record.PhiC = field(26);
    } else {
        for (const int phase : kPhases) {
            if (phase == 0 || !IsOneOf(wiring, 0, 7)) record.U(phase) = field(4 + phase);
            record.Phi(phase) = field(22 + phase);
        }
    }
    record.AngUb = field(27);
    record.AngUc = field(29);
    return record;
}

}  // namespace

std::optional<std::string> ReadCommonMeter(TSerialPort& meter) {
    ReadPhaseMode(meter);
    const TextAnswer answer = StdMeterCmdAsc("READ:MEA=?;", meter.PortNo);
    if (!answer) {
        DebugLog("ReadCommonStdMeter ERR", answer.Err);
        return std::nullopt;
    }
    const std::string list = GetKeyValue(answer.Reply, "MEA");
    const std::vector<std::string> fields = SplitToArray(list, ',');
    if (fields.size() < kLeastFields) {
        if (fields.empty()) {
            DebugLog("splitstringErr", answer.Reply);
        } else {
            DebugLog("ReadCommonStdMeter_ERR", "MEA len not right");
        }
        return std::nullopt;
    }
    try {
        Meter().MeasuredData = WithReading(Meter().MeasuredData, fields, meter.GearInfo.LastPhaseType);
    } catch (const ConversionError& error) {
        // The host gets the meter's own text all the same, and may make sense of it.
        DebugLog("measuredata_translate_Err", Cat(error.what(), ':', list));
    }
    return list;
}

}  // namespace qkcom
