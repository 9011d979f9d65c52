// The common part of the bluetooth commands, and the conversions between a meter's address and its MAC.
#include "bench/peripherals/bluetooth.h"

#include "foundation/serial/receive.h"
#include "foundation/state/library_state.h"
#include "foundation/text/text.h"
#include "qkcom/peripherals/bluetooth.h"

namespace qkcom {
namespace {

// The address is the last five bytes of the MAC.
constexpr std::size_t kAddressBytes = 5;

// The texts that the conversion exports last returned.
struct ReturnedTexts {
    std::string Mac;
    std::string Address;
};

std::string AddressToMac(std::string_view address, int n) {
    if (address.size() != kBtAddressLength || n < 0 || n > 0xF) return {};
    const std::optional<std::int64_t> number = TryTextToInt64(address);
    if (number && *number >= 0) return HexByte(0xC0 + n) + ToHex(BigEndian(*number, kAddressBytes));
    DebugLog("btAddressToMAC.Meteraddress", address);
    return {};
}

const char* Keep(std::string& place, std::string text) {
    place = std::move(text);
    return place.c_str();
}

}  // namespace

const std::string& BtExchange::Ask(const PortHandle& port, std::string_view frame, double idle_seconds,
                                   FrameRule rule, const Answers& answers) {
    reply_ = HexSend(port, frame) ? HexStrRecvQZ(port, idle_seconds, rule, answers) : kRecvBad;
    return reply_;
}

qk_bool RunBtCommand(char** message, const std::function<BtOutcome(BtExchange&)>& command) {
    return Guarded([&] {
        const TextOut out{message};
        BtExchange exchange;
        try {
            const BtOutcome outcome = command(exchange);
            out.Set(outcome.Message);
            return outcome.Ok;
        } catch (const ConversionError& error) {
            out.Set(Cat(error.what(), '|', exchange.Reply()));
            return false;
        }
    });
}

std::string MacToAddress(std::string_view mac) {
    if (mac.size() != kBtAddressLength) return {};
    try {
        return FormatFloat("000000000000", static_cast<double>(HexToInt(RightText(mac, 2 * kAddressBytes))));
    } catch (const ConversionError&) {
        DebugLog("btMACToAddress.mac", mac);
        return {};
    }
}

}  // namespace qkcom

using namespace qkcom;

const char* btAddressToMAC(const char* meter_address, int32_t n) {
    return Guarded(
        "", [&] { return Keep(LibraryState<ReturnedTexts>().Mac, AddressToMac(Text(meter_address), n)); });
}

const char* btMACToAddress(const char* mac) {
    return Guarded("", [&] { return Keep(LibraryState<ReturnedTexts>().Address, MacToAddress(Text(mac))); });
}
