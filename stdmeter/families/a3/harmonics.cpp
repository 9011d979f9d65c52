#include "stdmeter/families/a3/harmonics.h"

#include <algorithm>

#include "foundation/files/debug_log.h"
#include "foundation/links/a3_frame.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/wait.h"
#include "foundation/text/bytes.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/frames/settings.h"
#include "stdmeter/replies.h"

namespace qkcom {
namespace {

// A request counts its channels Ua, Ub, Uc, Ia, Ib, Ic.
constexpr int kFirstCurrentChannel = 3;

constexpr int kPowerSegments = 3;
constexpr std::size_t kPowerRecordDigits = 8;

// The channels that are not wanted are listed too, without orders.
std::string ChannelGroups(std::initializer_list<int> channels, bool is_current, const TintArray& orders) {
    std::string wanted = HexByte(orders.size());
    for (const int order : orders) wanted += a3::ValueByte(order);

    std::string groups;
    for (const int channel : channels) {
        groups += HexByte(channel) + ((channel >= kFirstCurrentChannel) == is_current ? wanted : "00");
    }
    return groups;
}

std::optional<std::string> AskContent(const PortHandle& port, const std::string& body) {
    if (!port) return std::nullopt;
    const std::string reply = a3::ExchangeWithRetry(port, A301Frame(body), 1, 0);
    if (IsRecvBad(reply)) return std::nullopt;
    return MidText(A3Payload(GetCommaField(reply, 1)), 3);
}

std::optional<std::string> AskAllPhases(const PortHandle& port, std::string_view command, bool is_current,
                                        const Tint2dArray& orders) {
    const auto list = std::ranges::find_if_not(orders, std::ranges::empty);
    if (list == orders.end()) return "";
    return AskContent(port, Cat(command, ChannelGroups({0, 1, 2, 3, 4, 5}, is_current, *list)));
}

// There is no command for a phase other than 1, 2 and 3: it fails like a silent meter.
std::string AskPowers(const PortHandle& port, int phase) {
    if (IsOneOf(phase, 1, 2, 3)) {
        return a3::ExchangeWithRetry(port, A301Frame(a3::kHarmonicPowers + HexByte(6 + phase)),
                                     kPowerSegments, 0);
    }
    Retry({3}, [&] { return !IsRecvBad(RecvVg6422Segments(port, kPowerSegments)); });
    return kRecvBad;
}

// Each record that is stored is logged, unless `log_tag` is empty. A segment that is not made of whole
// records is skipped.
HarmPowers DecodePowers(const std::string& reply, const std::string& log_tag = {}) {
    HarmPowers powers{};
    for (int segment = 1; segment <= kPowerSegments; ++segment) {
        const std::string records = MidText(A3Payload(GetCommaField(reply, segment)), 5);
        if (records.size() % kPowerRecordDigits != 0) continue;
        for (std::size_t index = 0; index < records.size() / kPowerRecordDigits; ++index) {
            const std::string record = records.substr(index * kPowerRecordDigits, kPowerRecordDigits);
            const int order = TryTextToInt(LeftText(record, 2)).value_or(0);
            if (order == 0) continue;
            powers.at(order) = TryTextToInt(MidText(record, 3)).value_or(0) / 100.0;
            if (!log_tag.empty()) DebugLogAt(2, Cat(log_tag, '_', segment, '_', index + 1), record);
        }
    }
    return powers;
}

}  // namespace

std::optional<std::string> ReadHarmContent_QK8622B(const PortHandle& port, bool is_current,
                                                   const Tint2dArray& orders) {
    if (SourceLink().HarmABC) return AskAllPhases(port, "CD", is_current, orders);
    const TintArray list = orders.empty() ? TintArray{} : orders.front();
    return AskContent(port, "CC" + ChannelGroups({0, kFirstCurrentChannel}, is_current, list));
}

std::optional<std::string> ReadHarmContentCE_QK8622B(const PortHandle& port, bool is_current,
                                                     const Tint2dArray& orders) {
    return AskAllPhases(port, "CE", is_current, orders);
}

std::optional<HarmPowers> ReadHarmPowerFrames(const PortHandle& port, int phase) {
    const std::string reply = AskPowers(port, phase);
    if (!IsRecvBad(reply)) return DecodePowers(reply);
    DebugLog("read_all_power_failed", Cat(phase));
    return std::nullopt;
}

std::optional<std::array<HarmPowers, 3>> ReadAllHarmPowerFrames(const PortHandle& port) {
    std::array<HarmPowers, 3> powers{};
    for (const int phase : {1, 2, 3}) {
        const std::string reply = AskPowers(port, phase);
        if (IsRecvBad(reply)) return std::nullopt;
        powers[phase - 1] = DecodePowers(reply, Cat("cmd_decode_to_powerarray_", phase));
        DebugLog("cmd_decode_end_phase", Cat(phase));
    }
    return powers;
}

}  // namespace qkcom
