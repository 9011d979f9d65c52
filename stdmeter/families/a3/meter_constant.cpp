#include "stdmeter/families/a3/meter_constant.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/a3_frame.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/wait.h"
#include "foundation/text/bytes.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr std::size_t kRangeReportDigits = 32;

void TakeStdConst(double constant) {
    if (Finite(constant) <= 0) throw ConversionError(Cat(constant, " is no meter constant"));
    Meter().StdConst = constant;
}

// At the full scale of its ranges the meter pulses at 60 kHz, which three elements share.
double ConstantOfRanges(const std::string& report) {
    const bool single_element = IsOneOf(HexToInt(MidText(report, 9, 2)), 0x00, 0x10);
    const double volts = TextToFloat(MidText(report, 11, 4));
    const double amperes = TextToFloat(MidText(report, 17, 10)) / 1e6;
    return 3600000 / volts / amperes * (single_element ? 60000 : 20000);
}

bool TakeConstantOfRanges(const std::string& report) {
    try {
        TakeStdConst(ConstantOfRanges(report));
    } catch (const ConversionError& error) {
        DebugLog("readconst_Err", Cat(report, ':', error.what()));
        return false;
    }
    DebugLog("readconst", Cat(report, ',', Meter().StdConst));
    return true;
}

}  // namespace

bool ReadStdConst_QK8672(std::string_view model) {
    if (!MainMeter()) {
        DebugLog("ReadConst", "port is not open");
        return false;
    }
    if (!Contains(model, "QK8672") || !Meter().HModelFlag) return true;

    const PortHandle port = MainMeterHandle();
    std::string report;
    const bool reported = Retry({3}, [&] {
        report = GetCommaField(a3::Exchange(port, A301Frame("E401"), 1), 1);
        if (report.size() != kRangeReportDigits) DebugLog("readconst_comm_Err", report);
        return report.size() == kRangeReportDigits;
    });
    return reported && TakeConstantOfRanges(report);
}

bool ReadStdConst_QK8622B(int port_no) {
    const TextAnswer answer = StdMeterCmdAsc("READ:CONSTANT=?;", port_no);
    if (!answer) return false;
    if (!Contains(answer.Reply, "READ")) {
        DebugLog("ReadStdMeterConstantErr1", "RecvNotGoodFormat");
        return false;
    }
    try {
        const std::string constants = GetSepField(GetSepField(answer.Reply, '=', 2), ';', 1);
        TakeStdConst(TextToFloat(GetCommaField(constants, 1)));
        Meter().StdHarmConst = TextToFloat(GetCommaField(constants, 2));
    } catch (const ConversionError& error) {
        DebugLog("ReadStdMeterConstantException", error.what());
        return false;
    }
    DebugLog("ReadStdMeterConstant_baseConst_and_harmconst",
             Cat(FormatFloat("0.0", Meter().StdConst), ',', FormatFloat("0.0", Meter().StdHarmConst)));
    return true;
}

}  // namespace qkcom
