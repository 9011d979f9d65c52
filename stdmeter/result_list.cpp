#include "stdmeter/result_list.h"

#include <exception>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"

namespace qkcom {
namespace {

constexpr int kMeasuringBlockRegister = 0x003A;
constexpr int kMeasuringBlockCount = 14;

std::string DecodeStdMeter_SourceV1(const std::string& reply) {
    const Bytes block = FromHex(reply);
    ValueList list;
    list.Add("0.0000", {WordAt(block, 0) / 100.0, DWordAt(block, 6) / 10000.0});
    list.Add("0.00", WordAt(block, 18) / 100.0);
    return list.Joined();
}

std::string SingleText(std::string_view hex) {
    try {
        return FormatFloatIfLonger("0.0000", Finite(HexToSingleBits(hex)));
    } catch (const ConversionError&) {
        return "?";
    }
}

}  // namespace

std::string DecodeReply(Decoder* decoder, const std::string& reply, std::string_view exception_tag) {
    if (IsRecvBad(reply)) return kRecvBad;
    try {
        const std::string list = decoder(reply);
        return list.empty() || IsRecvBad(list) ? kRecvBad : list;
    } catch (const std::exception& error) {
        DebugLog(exception_tag, error.what());
        return kRecvBad;
    }
}

std::string ReadSourceMeasuringBlock(const PortHandle& source) {
    return DecodeReply(DecodeStdMeter_SourceV1,
                       ReadRegsHex(source, kMeasuringBlockRegister, kMeasuringBlockCount));
}

std::string DecodeStdMeter_Independent(const std::string& reply) {
    constexpr std::size_t kGroups = 20;
    constexpr std::size_t kDigits = 8;
    if (reply.size() < kGroups * kDigits) throw ConversionError("frame length is not right");
    ValueList list;
    for (std::size_t group = 1; group < kGroups; ++group) {
        list.AddText(SingleText(reply.substr(group * kDigits, kDigits)));
    }
    return list.Terminated();
}

}  // namespace qkcom
