#include "stdmeter/families/a3/qk8244.h"

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/ranges/range_search.h"
#include "stdmeter/ranges/range_tables.h"

namespace qkcom {
namespace {

// By tenths of a milliampere.
constexpr RangeCode kCurrentRanges[] = {{2500, "0.25"}, {5000, "0.5"},  {10000, "1"},
                                        {25000, "2.5"}, {50000, "5"},   {100000, "10"},
                                        {250000, "25"}, {500000, "50"}, {kAbove, "100"}};

void Store(Power_Data& record, const std::string& list) {
    const auto field = [&](int number) { return TextToFloat(GetCommaField(list, number)); };
    for (const int phase : kPhases) {
        record.I(phase) = Finite(field(1 + phase) * Options().RCoilParaB / Options().RCoilParaA);
        record.U2(phase) = field(4 + phase);
    }
    int number = 7;
    for (double& extra : record.MeterExtra) extra = field(number++);
}

bool Set(const std::string& command) {
    const bool answered = static_cast<bool>(StdMeterCmdAsc2(command));
    Delay(0.3);
    return answered;
}

}  // namespace

std::string ReadStdMeter_QK8244(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    const TextAnswer answer = StdMeterCmdAsc2("READ:MEA=?;");
    if (!answer) return kRecvBad;
    if (!request.record) return answer.Reply;

    std::string list = GetKeyValue(answer.Reply, "MEA");
    try {
        Store(*request.record, list);
    } catch (const ConversionError&) {
        DebugLog("read_8244", answer.Reply);
        return kRecvBad;
    }
    return list;
}

std::string DecodeStdMeter_QK8244(const std::string& reply) {
    return Contains(reply, "MEA") ? GetKeyValue(reply, "MEA") : kRecvBad;
}

bool SetStdMeterRange_QK8244(const PortHandle& port, int /*wiring*/, double volts, double amperes) {
    if (!port) return false;
    const double u = RangeFor(kCoilVolts, volts);
    const std::string i = CodeFor(kCurrentRanges, RoundEven(amperes * 10000));
    return Set(Cat("SET:STALL=1,", u, ',', u, ',', u, ",1,", i, ',', i, ',', i, ';')) &&
           Set(Cat("SET:MACHINE=", FormatFloat("0", Options().RCoilParaB), ',',
                   FormatFloat("0", Options().RCoilParaA)));
}

}  // namespace qkcom
