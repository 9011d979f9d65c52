// The bluetooth test module. The length counts, and the sum covers, all that stands before the sum:
//
//     head         length  command  data         sum  tail
//     7E 7E 7E 5A    0A      03     01 02 03 04   EB  7E A5
#include "bench/peripherals/bluetooth.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/text.h"
#include "qkcom/peripherals/bluetooth.h"

using namespace qkcom;

namespace {

constexpr std::string_view kHead = "7E7E7E5A";
constexpr std::string_view kTail = "7EA5";
constexpr std::size_t kBytesBeforeData = 6;
constexpr std::size_t kBytesAfterData = 3;
constexpr std::string_view kAccepted = "00";

struct ModuleCommand {
    int code;
    double idle_seconds = 3.0;
    bool quotes_damaged_reply = false;
};

constexpr ModuleCommand kReset{.code = 0x00};
constexpr ModuleCommand kConnectMeter{.code = 0x01, .idle_seconds = 6.0};
constexpr ModuleCommand kSetMeterChannel{.code = 0x02, .quotes_damaged_reply = true};
constexpr ModuleCommand kSetChannel{.code = 0x03, .quotes_damaged_reply = true};

std::string BtBuildFrame(int command, ByteView data) {
    const std::string body =
        Cat(kHead, HexByte(kBytesBeforeData + data.size()), HexByte(command), ToHex(data));
    return Cat(body, HexSum8(body), kTail);
}

// The data of a reply, as hex text.
std::optional<std::string> BtParseFrame(std::string_view reply) {
    if (!Contains(reply, kHead) || !reply.ends_with(kTail)) return std::nullopt;
    const std::string frame = FromFirst(reply, kHead);
    const auto length = static_cast<std::size_t>(HexToInt(frame.substr(kHead.size(), 2)));
    if (reply.size() < 2 * (length + kBytesAfterData)) return std::nullopt;
    return MidText(LeftText(frame, 2 * length), 2 * kBytesBeforeData + 1);
}

// A reply names the command that it answers; one that names another came late, and is no answer.
bool AnswersCommand(std::string_view reply, int command) {
    return !Contains(reply, kHead) ||
           MidText(FromFirst(reply, kHead), kHead.size() + 3, 2) == HexByte(command);
}

PortHandle OpenModule(int port) { return SetSerialPort(port, "9600,E,8,1").Handle; }

BtOutcome Command(BtExchange& exchange, const PortHandle& line, const ModuleCommand& command, ByteView data) {
    if (!line) return BtFailure(kBtOpenFailed);
    const std::string& reply =
        exchange.Ask(line, BtBuildFrame(command.code, data), command.idle_seconds, FrameRule::Bluetooth,
                     [&](std::string_view frame) { return AnswersCommand(frame, command.code); });
    if (reply == kRecvBad) return BtFailure("Recv_Bad");

    const std::optional<std::string> answer = BtParseFrame(reply);
    if (!answer) return BtFailure("frame decode failed" + (command.quotes_damaged_reply ? ':' + reply : ""));
    return *answer == kAccepted ? BtOutcome{true, ""} : BtFailure("data=" + *answer);
}

}  // namespace

qk_bool BtReset(char** message, uint8_t port) {
    return RunBtCommand(
        message, [&](BtExchange& exchange) { return Command(exchange, OpenModule(port), kReset, ""); });
}

qk_bool BtConnectMeter(char** message, const char* meter_address, uint8_t port) {
    return RunBtCommand(message, [&](BtExchange& exchange) {
        const std::string address = Text(meter_address);
        const PortHandle line = OpenModule(port);
        if (!line) return BtFailure(kBtOpenFailed);
        if (address.size() != kBtAddressLength) return BtFailure("meter address length is wrong!");
        return Command(exchange, line, kConnectMeter, Reversed(FromHex(address)));
    });
}

qk_bool BtSetMeterChannel(char** message, int32_t a, int32_t b, int32_t c, int32_t d, int32_t /*flag*/,
                          int32_t f, uint8_t port) {
    return RunBtCommand(message, [&](BtExchange& exchange) {
        const Bytes data = Byte(a) + Byte(b) + Byte(c) + Byte(d) + Byte(1) + Byte(f);
        return Command(exchange, OpenModule(port), kSetMeterChannel, data);
    });
}

qk_bool BtSetChannel(char** message, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t port) {
    return RunBtCommand(message, [&](BtExchange& exchange) {
        const Bytes data = Byte(a) + Byte(b) + Byte(c) + Byte(d);
        return Command(exchange, OpenModule(port), kSetChannel, data);
    });
}

uint8_t BtSetBauteRate(char** /*message*/, int32_t value) { return ToByte(value); }
uint8_t BtReadManageModuleVersion(char** /*message*/, int32_t value) { return ToByte(value); }
uint8_t BtReadBtModuleVersion(char** /*message*/, int32_t value) { return ToByte(value); }
uint8_t BtPreProcess(char** /*message*/, int32_t value) { return ToByte(value); }
