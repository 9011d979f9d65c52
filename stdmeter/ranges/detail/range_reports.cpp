/*
 * Asks a meter for its ranges in the protocol of its family and turns the answer into volts,
 * amperes and a wiring type. The query functions share one path: send, check the reply, cut out
 * the codes or digits, translate them through a table or a scale, and store the result in the
 * range record. A missing or bad reply leaves the record as it was, so its ranges stay unknown and
 * the next read-back asks again. Replies are cut by position or by separator, counting from 1.
 * Text that is no number raises ConversionError, which the text and frame queries catch and log.
 */
#include "stdmeter/ranges/detail/range_reports.h"

#include <algorithm>
#include <optional>
#include <span>

#include "foundation/files/debug_log.h"
#include "foundation/links/a3_frame.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/families/vlw_mte.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

namespace qkcom {
namespace {

// What a meter means by a number or a character of its report.
struct Meaning {
    // A plain number for the frame reports, a character value such as '4' for the QN family.
    int Code;
    double Value;
};

// A code without a row gives `otherwise`, which lets a caller pass the code itself, an unknown
// marker or the result of a second table.
double MeaningOf(int code, std::span<const Meaning> table, double otherwise) {
    const auto row = std::ranges::find(table, code, &Meaning::Code);
    return row == table.end() ? otherwise : row->Value;
}

// Wiring types share the double-valued tables with the ranges, so the result is rounded and
// narrowed back to int.
int WiringOf(int code, std::span<const Meaning> table, int otherwise) {
    return Narrow<int>(Round(MeaningOf(code, table, otherwise)));
}

void SetAllVoltages(Gears& gears, double range) { gears.Ua = gears.Ub = gears.Uc = gears.U = range; }
void SetAllCurrents(Gears& gears, double range) { gears.Ia = gears.Ib = gears.Ic = gears.I = range; }

// --- The text report of the QK8622B and the QK8244: "READ:STALL=1,240,240,240,1,5,5,5;PHASEMODE=1;" ---

bool IsTextReport(const TextAnswer& answer) { return answer && Contains(answer.Reply, "READ"); }

// In "1,240,240,240,1,5,5,5" fields 2 to 4 are the voltages and 6 to 8 the currents; fields 1 and
// 5 are skipped. The two groups are separate parameters because the QK8244 keeps its voltages in
// another group than its currents. The common range becomes the largest of the three phases.
void StoreStall(std::string_view stall, Gears& volts, Gears& amperes) {
    for (const int phase : kPhases) volts.PhaseU(phase) = TextToFloat(GetCommaField(stall, 2 + phase));
    volts.U = volts.LargestU();
    for (const int phase : kPhases) amperes.PhaseI(phase) = TextToFloat(GetCommaField(stall, 6 + phase));
    amperes.I = amperes.LargestI();
}

// False means either no report or one that does not convert; the caller then turns to the binary
// frame.
bool AskQk8622bByText(TSerialPort& meter) {
    const TextAnswer answer = StdMeterCmdAsc("READ:STALL=?;PHASEMODE=?;", meter.PortNo);
    if (!IsTextReport(answer)) return false;
    const std::string stall = GetKeyValue(answer.Reply, "STALL");
    const std::string mode = GetKeyValue(answer.Reply, "PHASEMODE");
    DebugLog("ReadStall:", Cat(answer.Reply, "|", stall, "|", mode));

    TGearInfo& gear = meter.GearInfo;
    try {
        // Stored before the ranges are converted. If those fail, the frame query that follows
        // writes the wiring type again once its own reply decodes.
        gear.LastPhaseType = WiringOfPhaseMode(TextToInt(mode), gear.PhaseNum);
        StoreStall(stall, gear.Last, gear.Last);
        return true;
    } catch (const ConversionError& error) {
        DebugLog("ReadSTallErr", error.what());
        return false;
    }
}

// --- The binary report, in decimal digits: A3 01 length E4, mode 01, voltage 024000, current 005000, sum ---

constexpr Meaning kQk8622bFrameWirings[] = {{0, 1}, {1, 5}, {2, 3}, {3, 8}, {4, 2}, {5, 6}, {6, 3}, {7, 9}};
// Codes 3 and 4 change places here, and 5 and 7 both mean type 6. Codes 8 and 9 have no row and
// pass through unchanged, as AskByFrame gives the code itself as the fallback.
constexpr Meaning kQk8672Wirings[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3},
                                      {5, 6}, {6, 5}, {7, 6}, {10, 7}};

// What differs between meters that answer the same E4 query. The current is a fixed-point number:
// 005000 is 5 A at 1000 per ampere but 50 A at 100, and the ten digits 0005000000 are 5 A at
// 1000000.
struct FrameReport {
    std::span<const Meaning> Wirings;
    // When set, the wiring type is also adjusted to the number of phases of the entry.
    bool HasOneElementModels;
    std::size_t CurrentDigits;
    double PerAmpere;
    std::string_view ErrorTag;
};

constexpr FrameReport kQk8622bReport{kQk8622bFrameWirings, true, 6, 1000, "ReadStdMeterGear8622B_Err"};
constexpr FrameReport kQk8672Report{kQk8672Wirings, false, 6, 100, "ReadStdMeterGear8672_Err"};
constexpr FrameReport kQk8672HReport{kQk8672Wirings, false, 10, 1000000, "ReadStdMeterGear8672h_Err"};

// "024000" over 100 gives 240.
double DigitsOver(std::string_view digits, double per_unit) {
    return static_cast<double>(TextToInt64(digits)) / per_unit;
}

// In the reply the wiring mode takes characters 9 and 10, the voltage 11 to 16, and the current
// starts at 17 with a width that depends on the model.
void AskByFrame(TSerialPort& meter, const FrameReport& report) {
    const PortHandle port = meter.Handle;
    const std::string reply = a3::Exchange(port, A301Frame("E401"), 1);
    if (IsRecvBad(reply)) return;

    const std::string voltage = MidText(reply, 11, 6);
    const std::string current = MidText(reply, 17, report.CurrentDigits);
    TGearInfo& gear = meter.GearInfo;
    try {
        // The mode is read as hexadecimal, while the digits of the ranges are read as decimal.
        const int code = Narrow<int>(HexToInt(MidText(reply, 9, 2)));
        const int wiring = WiringOf(code, report.Wirings, code);
        gear.LastPhaseType = report.HasOneElementModels ? WiringForElements(wiring, gear.PhaseNum) : wiring;
        SetAllVoltages(gear.Last, DigitsOver(voltage, 100));
        SetAllCurrents(gear.Last, DigitsOver(current, report.PerAmpere));
    } catch (const ConversionError&) {
        DebugLog(report.ErrorTag, voltage + current);
    }
}

// --- The MTE-K2008: "U=3,3,3" CR "I=18,18,18" CR ---

void StoreK2008Report(std::string hex, Gears& last) {
    // The commas in the received hex text are not part of the data; they must go before decoding,
    // as the real commas are still hidden in the hex.
    std::erase(hex, ',');
    std::string text = HexToAscii(hex);
    // The text becomes "U=3,3,3,I=18,18,18,". Cut at '=', its second part is "3,3,3,I" and its
    // third "18,18,18,". With the CR left in place, the third voltage code would run on into the
    // "I".
    std::ranges::replace(text, '\r', ',');

    std::vector<std::string> codes;
    // Parts 2 and 3 give three voltage codes and then three current codes, which is why the
    // currents are taken from index 3 on below.
    for (const int list : {2, 3}) {
        for (const int phase : kPhases) {
            codes.push_back(GetCommaField(GetSepField(text, '=', list), phase + 1));
        }
    }
    DebugLog("k2008Range", Join(codes));
    for (const int phase : kPhases) {
        last.PhaseU(phase) = StallCodeToRange(codes[phase], StallKind::Voltage);
        last.PhaseI(phase) = StallCodeToRange(codes[3 + phase], StallKind::Current);
    }
    last.U = last.LargestU();
    last.I = last.LargestI();
}

// --- The QN family: a reading ends in the codes of voltage, current and wiring, "U1I4M0;" ---

constexpr Meaning kQnVolts[] = {{'0', 480}, {'1', 240}, {'2', 120}, {'3', 60}};
// Ranges as they stand below the high-current bench; QnCurrentRange doubles them above that limit.
constexpr Meaning kQnAmperes[] = {{'0', 100}, {'1', 50},  {'2', 25},   {'3', 10},  {'4', 5},    {'5', 2.5},
                                  {'6', 1},   {'7', 0.5}, {'8', 0.25}, {'9', 0.1}, {'A', 0.05}, {'B', 0.025}};
// The characters that follow '9' in ASCII, for the ranges that the common table lists under 'A'
// and 'B'. Codes are read by position, so this ';' is not mistaken for the one that ends the
// reply.
constexpr Meaning kQn84MoreAmperes[] = {{':', 0.05}, {';', 0.025}};
constexpr Meaning kQn86MoreAmperes[] = {{'C', 0.0125}};
constexpr Meaning kQn84Wirings[] = {{'0', 0}, {'1', 7}, {'2', 10}};
constexpr Meaning kQn86Wirings[] = {{'0', 1}, {'1', 5}, {'2', 8}, {'3', 2}, {'4', 6}, {'5', 9}};

struct QnReport {
    // Characters of a whole reading with its closing ';'. It sets how much to receive, and the
    // codes are found by counting back from it.
    std::size_t Length;
    std::span<const Meaning> MoreAmperes;
    std::span<const Meaning> Wirings;
};

constexpr QnReport kQn84Report{kQnSinglePhaseLength, kQn84MoreAmperes, kQn84Wirings};
constexpr QnReport kQn86Report{kQnThreePhaseLength, kQn86MoreAmperes, kQn86Wirings};

// The model in use decides, not the entry that is asked. The result refers to one of the two
// constants, so its address tells which report it is.
const QnReport& QnReportInUse() {
    return Contains(Meter().StdMeterModel, "QN84") ? kQn84Report : kQn86Report;
}

}  // namespace

// `mode` refers to the setting itself, so a switch to the frame lasts. The second test follows the
// first without an else: a failed text query is made up for by the frame in the same call. With
// any other mode nothing is asked.
void AskQk8622bRanges(TSerialPort& meter) {
    int& mode = Config().ReadMode8622b;
    if (mode == kReportByText && !AskQk8622bByText(meter)) mode = kReportByFrame;
    if (mode == kReportByFrame) AskByFrame(meter, kQk8622bReport);
}

void AskQk8672Ranges(TSerialPort& meter) {
    AskByFrame(meter, Meter().HModelFlag ? kQk8672HReport : kQk8672Report);
}

void AskQk8244Ranges(TGearInfo& gear) {
    const TextAnswer answer = StdMeterCmdAsc2("READ:STALL=?;");
    if (!IsTextReport(answer)) return;
    const std::string stall = GetKeyValue(answer.Reply, "STALL");
    DebugLog("ReadStall:", Cat(answer.Reply, "|", stall));
    try {
        StoreStall(stall, gear.RcLast, gear.Last);
    } catch (const ConversionError& error) {
        DebugLog("ReadSTallErr", error.what());
    }
}

// Both queries go out in one line and must bring two lines back. With one of them missing the
// codes could not be told apart by position, so the attempt counts as failed.
void AskK2008Ranges(TSerialPort& meter) {
    const PortHandle port = meter.Handle;
    const auto report = Retry({3}, [&]() -> std::optional<std::string> {
        OutPutComm(port, "U;I;\r");
        const Segments lines = HexStrRecvQZ_multiSegment(port, 1.0, FrameRule::EndsInCr, 2);
        if (IsRecvBad(lines.text) || lines.count != 2) return std::nullopt;
        return lines.text;
    });
    if (report) StoreK2008Report(*report, meter.GearInfo.Last);
    // Also waits after a failure.
    Delay(0.2);
}

double QnVoltageRange(char code) { return MeaningOf(code, kQnVolts, kUnknownGear); }

double QnCurrentRange(char code) {
    // The common table first, then the extra characters of the model, then unknown.
    const double range =
        MeaningOf(code, kQnAmperes, MeaningOf(code, QnReportInUse().MoreAmperes, kUnknownGear));
    // On a bench of high current the same character stands for twice the range: '4' is 10 A
    // instead of 5 A.
    return SourceLink().SourceIMax >= kHighCurrentBench ? range * 2 : range;
}

void AskQnRanges(TSerialPort& meter) {
    const PortHandle port = meter.Handle;
    const QnReport& report = QnReportInUse();
    const std::string reply = AskQnUntilAnswered(port, "DT0", report.Length, {3, 0.2});
    if (IsRecvBad(reply)) return;

    // Where the reply ends before a code, its text is empty and its character NUL.
    const std::string voltage = MidText(reply, report.Length - 5, 1);
    // In "U1I4M0;" the wiring code is the last character but one, the current code two before it
    // and the voltage code two before that.
    const std::string current = MidText(reply, report.Length - 3, 1);
    const std::string wiring = MidText(reply, report.Length - 1, 1);
    if (&report == &kQn84Report) DebugLog("qk8422Recv", Cat(reply, voltage, ",", current, ",", wiring));

    TGearInfo& gear = meter.GearInfo;
    SetAllVoltages(gear.Last, QnVoltageRange(voltage[0]));
    SetAllCurrents(gear.Last, QnCurrentRange(current[0]));
    gear.LastPhaseType = WiringOf(wiring[0], report.Wirings, kUnknownGear);
    // Derived from the wiring type just stored, so that the two agree. This changes the shared
    // meter state, which AskAnew in the read-back therefore saves and puts back.
    Meter().StdMeterWiringCode = QN8626_WiringCode(gear.LastPhaseType, Meter().StdMeterModel);
}

}  // namespace qkcom
