#include "stdmeter/families/a3/text_channel.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/a3_frame.h"
#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr double kIdleSeconds = 1.5;
constexpr std::size_t kLongestCommand = 254;  // the length byte counts the sum too

struct Channel {
    std::string (*frame)(std::string_view body);
    FrameRule rule;
    std::string_view answer_tag;
    std::string_view silence_tag;
};

constexpr Channel kA301{A301Frame, FrameRule::A301, "CmdRecvASC", "StdmeterCommASC"};
constexpr Channel kA401{A401Frame, FrameRule::A401, "CmdRecvASC2", "StdmeterCommASC2"};

TextAnswer Ask(const Channel& channel, std::string_view tag, std::string_view command, int port_no) {
    DebugLog(tag, command);
    const OpenedPort port = SetSerialPort(port_no, kDefaultPortSetting);
    if (!port) return {"", port.ErrMsg};
    if (command.size() > kLongestCommand) return {};

    const std::string frame = channel.frame(AsciiToHex(command));
    std::string segment;
    // A damaged answer still shows that the meter heard the command, so it is not sent again.
    const bool heard = Retry({3}, [&] {
        HexSend(port.Handle, frame);
        segment = HexStrRecvQZ(port.Handle, kIdleSeconds, channel.rule);
        return segment != kRecvBad;
    });
    if (!heard) {
        DebugLog(channel.silence_tag, "Recv_Bad");
        return {"", "Recv_Bad"};
    }
    const std::string reply = IsRecvBad(segment) ? "" : HexToAscii(A3Payload(segment));
    DebugLog(channel.answer_tag, reply);
    return {reply, ""};
}

TextAnswer AskMainMeter(const Channel& channel, std::string_view tag, std::string_view command) {
    const TSerialPort* meter = MainMeter();
    if (!meter || meter->PortNo == 0) return {};
    return Ask(channel, tag, command, meter->PortNo);
}

}  // namespace

TextAnswer::operator bool() const { return !IsOneOf(Reply, "", "READ", "SET", "READ:", "SET:"); }

TextAnswer StdMeterCmdAsc(std::string_view command, int port_no) {
    return Ask(kA301, "cmdsendASC", command, port_no);
}

TextAnswer StdMeterCmdAsc1(std::string_view command) { return AskMainMeter(kA301, "cmdsendASC1", command); }

TextAnswer StdMeterCmdAsc2(std::string_view command) { return AskMainMeter(kA401, "cmdsendASC2", command); }

}  // namespace qkcom
