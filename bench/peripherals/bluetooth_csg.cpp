// The bluetooth unit that is commanded with DL/T 645 frames, addressed by the meter address that a MAC stands
// for. This one sets the channel of C0:00:00:00:00:01 to 1, 2 and the mask 5:
//
//     68 01 00 00 00 00 00 68  11  07  3C 33 B3 41  34 35 38  ED 16
#include "bench/peripherals/bluetooth.h"
#include "foundation/links/dlt645.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "qkcom/peripherals/bluetooth.h"

using namespace qkcom;

namespace {

constexpr double kIdleSeconds = 60;

constexpr std::string_view kReadRequest = "11";
constexpr std::string_view kReadReply = "91";
constexpr std::string_view kConnectIdentifier = "0E800001";
constexpr std::string_view kChannelIdentifier = "0E800009";

std::string Coded(std::string_view hex) { return Transform645Bytes(hex, Offset645::Add); }
std::string Decoded(std::string_view hex) { return Transform645Bytes(hex, Offset645::Subtract); }

std::string WithoutColons(std::string mac) {
    std::erase(mac, ':');
    return mac;
}

// The meter address that a MAC stands for. A frame holds twelve digits, so a longer address would be cut to
// that of another meter.
std::optional<std::string> MeterAddressOf(std::string_view mac) {
    std::string address = MacToAddress(mac);
    if (address.size() != kBtAddressLength) return std::nullopt;
    return address;
}

constexpr char kNoMeterAddress[] = "meterAddress is not right!";

// Nothing for a reply that reports success, else the state that it reports.
using RefusalOf = std::optional<std::string> (*)(const Frame645& reply);

struct UnitCommand {
    std::string_view name;
    RefusalOf refusal_of;
};

// The last byte on the wire is 1 once the unit is connected.
std::optional<std::string> ConnectRefusal(const Frame645& reply) {
    const std::string state = LeftText(Decoded(reply.Data), 2);
    return HexToInt(state) == 1 ? std::nullopt : std::optional{state};
}

std::optional<std::string> ChannelRefusal(const Frame645& reply) {
    return reply.Ctrl == kReadReply ? std::nullopt : std::optional{Decoded(reply.Data)};
}

constexpr UnitCommand kConnect{"BtConnectMeter_CSG", ConnectRefusal};
constexpr UnitCommand kSetChannel{"BtSetMeterChannel_CSG", ChannelRefusal};

BtOutcome Command(BtExchange& exchange, const OpenedPort& line, const UnitCommand& command,
                  std::string_view frame) {
    if (!line) return BtFailure(kBtOpenFailed);
    const Stopwatch taken;
    const std::string& reply = exchange.Ask(line.Handle, frame, kIdleSeconds, FrameRule::Dlt645);
    if (IsRecvBad(reply)) return BtFailure("comm receive error:" + reply);

    const std::optional<Frame645> decoded = Decode645Frame(reply);
    if (!decoded) return BtFailure("decode error:" + reply);
    if (const auto state = command.refusal_of(*decoded)) return BtFailure("bluetooth state=" + *state);
    return {true, Cat(command.name, "=delaytime:", FormatFloat("0.000", taken.Seconds()), " frame:", reply)};
}

}  // namespace

qk_bool BtConnectMeter_CSG(char** message, const char* local_mac, const char* slave_mac, const char* settings,
                           int32_t channel, uint8_t port) {
    return RunBtCommand(message, [&](BtExchange& exchange) {
        const std::string local = WithoutColons(Text(local_mac));
        const std::string slave = WithoutColons(Text(slave_mac));
        if (local.size() != kBtAddressLength) return BtFailure("LocalMAC not right!");
        if (slave.size() != kBtAddressLength) return BtFailure("SlaveMAC not right!");

        const std::optional<std::string> address = MeterAddressOf(slave);
        if (!address) return BtFailure(kNoMeterAddress);
        const std::string data = Coded(local) + Coded(slave) + Coded(HexByte(channel));
        // The unit takes this request under the control code of a reply.
        const std::string frame = Code645_2007(*address, kReadReply, kConnectIdentifier, data);
        return Command(exchange, SetSerialPort(port, Text(settings)), kConnect, frame);
    });
}

qk_bool BtSetMeterChannel_CSG(char** message, const char* meter_mac, const char* settings, int32_t a,
                              int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, uint8_t port) {
    return RunBtCommand(message, [&](BtExchange& exchange) {
        const std::string mac = WithoutColons(Text(meter_mac));
        if (mac.size() != kBtAddressLength) return BtFailure("MeterMac is not right!");
        const std::optional<std::string> address = MeterAddressOf(mac);
        if (!address) return BtFailure(kNoMeterAddress);

        const int mask = (f == 1) << 3 | (e == 1) << 2 | (d == 1) << 1 | (c == 1);
        const std::string data =
            mask == 0 ? "" : Coded(HexByte(a)) + Coded(HexByte(b)) + Coded(HexByte(mask));
        const std::string frame = Code645_2007(*address, kReadRequest, kChannelIdentifier, data);
        return Command(exchange, SetSerialPort(port, Text(settings)), kSetChannel, frame);
    });
}
