// Setting the wiring mode ("MS"), the voltage range ("UB") and the current range ("IB") of the QN meters.
#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

constexpr RangeCode kVoltCodes[] = {{60, "3"}, {120, "2"}, {240, "1"}, {kAbove, "0"}};

// The current codes go by tenths of a milliampere.
constexpr RangeCode k200ACodes[] = {{500, "0B"},    {1000, "0A"},   {2000, "09"},    {5000, "08"},
                                    {10000, "07"},  {20000, "06"},  {50000, "05"},   {100000, "04"},
                                    {200000, "03"}, {500000, "02"}, {1000000, "01"}, {kAbove, "00"}};
constexpr RangeCode k100ACodes[] = {{250, "0B"},    {500, "0A"},    {1000, "09"},   {2500, "08"},
                                    {5000, "07"},   {10000, "06"},  {25000, "05"},  {50000, "04"},
                                    {100000, "03"}, {250000, "02"}, {500000, "01"}, {kAbove, "00"}};
constexpr RangeCode k472ACodes[] = {{200, "0B"},    {500, "0A"},    {1000, "09"},   {2000, "08"},
                                    {5000, "07"},   {10000, "06"},  {20000, "05"},  {50000, "04"},
                                    {120000, "03"}, {200000, "02"}, {500000, "01"}, {kAbove, "00"}};

// The low-current mode enlarges anything this small, so it needs the 0.1 A range.
bool IsEnlarged(double current) { return current <= 100 && InLowCurrentMode(); }

std::string CodeOf200AMeter(double current, std::string_view model) {
    const bool h_model = Meter().HModelFlag;
    if (IsEnlarged(current)) return "0A";
    if (h_model && current <= 250) return "0C";
    const std::string code = CodeFor(k200ACodes, current);
    if (code == "06" && SourceLink().SourceIMax < kHighCurrentBench) return "05";
    return code == "03" && h_model && model == "QN8626C-77_K7" ? "02" : code;
}

std::string CodeOf100AMeter(double current) {
    if (IsEnlarged(current)) return "09";
    return Meter().HModelFlag && current <= 130 ? "0C" : CodeFor(k100ACodes, current);
}

const char* SinglePhaseWiringCode(int wiring) {
    if (wiring == 10) return Options().SPowerCalcMode == 1 ? "2" : "3";
    return IsOneOf(wiring, 7, 100) ? "1" : "0";
}

const char* ThreePhaseWiringCode(int wiring) {
    switch (wiring) {
        case 2: return "3";
        case 3: return "2";
        case 4: return "5";
        case 6: return "4";
        case 5:
        case 7:
        case 100: return "1";
        case 8: return Options().SPowerCalcMode == 1 ? "7" : "9";
        case 9: return Options().SPowerCalcMode == 1 ? "8" : "A";
        default: return "0";
    }
}

// While the output is corrected the meter measures four-wire, active or reactive, to show every phase.
std::string FourWireCode(int wiring, const std::string& code) {
    if (IsOneOf(wiring, 1, 2)) return "0";
    return IsOneOf(wiring, 3, 4, 5, 6) ? "1" : code;
}

struct Setting {
    std::string_view command;
    std::string MeterState::*acknowledged_code;
    double settling_time;  // after the acknowledgement
    double retry_pause;    // after anything else
};

constexpr Setting kWiring{"MS", &MeterState::StdMeterWiringCode, 0.1, 0.1};
constexpr Setting kVoltage{"UB", &MeterState::StdMeterVoltCode, 0.1, 0.02};
constexpr Setting kCurrent{"IB", &MeterState::StdMeterCurrCode, 0.5, 0.05};

// Whether one of up to three tries was acknowledged.
bool Send(const PortHandle& port, const Setting& setting, std::string_view code) {
    return Retry({3, setting.retry_pause},
                 [&] { return AskQnAcknowledged(port, Cat(setting.command, code)); });
}

bool Apply(const PortHandle& port, const Setting& setting, std::string_view sent, const std::string& kept) {
    if (!Send(port, setting, sent)) return false;
    Meter().*setting.acknowledged_code = kept;
    Delay(setting.settling_time);
    return true;
}

}  // namespace

std::string QN8626_CurrentRangeCode(double amperes, std::string_view model) {
    const double current = RoundEven(AmperesAtMeter(amperes) * 10000);
    if (!Options().HmcFlag && SourceLink().SourceIMax == 12) return current <= 50000 ? "04" : "03";
    if (current == 0) return "00";
    if (IsOneOf(model, "QN8626C-77-722A", "QN8626C-77_K7", "QN8424C-76_K7", "QN8424C-76-722A")) {
        return CodeOf200AMeter(current, model);
    }
    if (IsOneOf(model, "QN8626C-77", "QN8424C-76", "VPL677-27", "VPL477-27")) return CodeOf100AMeter(current);
    return model == "QN8626C-77-472A" ? CodeFor(k472ACodes, current) : "";
}

std::string QN8626_VoltageRangeCode(double volts) { return CodeFor(kVoltCodes, VoltsAtMeter(volts)); }

std::string QN8626_WiringCode(int wiring, std::string_view model) {
    if (Contains(model, "QN8424C") || model == "VPL477-27") return SinglePhaseWiringCode(wiring);
    return Contains(model, "QN8626C") || model == "VPL677-27" ? ThreePhaseWiringCode(wiring) : "";
}

bool SetStdMeterRange_QN8626(const PortHandle& port, int wiring, double volts, double amperes) {
    if (!port) return false;
    const std::string wiring_code = QN8626_WiringCode(wiring, Meter().StdMeterModel);
    const std::string volt_code = QN8626_VoltageRangeCode(volts);
    const std::string current_code = QN8626_CurrentRangeCode(amperes, Meter().StdMeterModel);
    std::string failures;

    if (!Apply(port, kWiring, FourWireCode(wiring, wiring_code), wiring_code)) {
        failures += "phase set failed;";
    }
    if (!Options().StdMeterOneVoltRange) {
        Delay(0.02);
        if (!Apply(port, kVoltage, volt_code, volt_code)) failures += "voltage set failed;";
        Delay(0.05);
    }
    if (!Apply(port, kCurrent, current_code, current_code)) failures += "current set failed;";

    if (!failures.empty()) DebugLog("set8626", failures);
    return failures.empty();
}

bool RestoreQnWiring(const PortHandle& port, std::string code) {
    if (!Send(port, kWiring, code)) return false;
    Meter().StdMeterWiringCode = std::move(code);
    return true;
}

}  // namespace qkcom
