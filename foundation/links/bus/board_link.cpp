#include "foundation/links/bus/board_link.h"

#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

std::string FrameText(std::string_view preamble, const BusRequest& request) {
    return Cat(preamble, ToHex(ErrUnitFrame(request)));
}

BoardReply SendRecvHex(const PortHandle& port, const std::string& frame, int address) {
    if (!HexSend(port, frame)) return {false, kRecvBad};
    const std::string reply = HexStrRecvQZ(port, Config().ErrWaittime, FrameRule::Board, address);
    if (IsRecvBad(reply)) return {false, reply};
    return {true, WithoutWakeUpBytes(reply)};
}

// Nobody acknowledges a broadcast, so it is repeated.
BoardReply Broadcast(const PortHandle& port, const std::string& frame) {
    for (int copy = 0; copy < 2; ++copy) {
        if (!HexSend(port, frame)) return {};
        Delay(0.1);
    }
    return {true};
}

BoardReply SendRecvHexRetry(const PortHandle& port, std::string_view preamble, const BusRequest& request) {
    if (!port) return {};
    const std::string frame = FrameText(preamble, request);
    if (request.Addr == kBroadcast) return Broadcast(port, frame);
    return Retry({3}, [&] { return SendRecvHex(port, frame, request.Addr); });
}

}  // namespace

BoardReply BoardCommand(int port_no, std::string_view preamble, const BusRequest& request) {
    if (!OpenErrUnitPort(port_no)) return {};
    PortRegistry& ports = Ports();
    if (!ports.SourcePort) ports.SourcePort = ports.ErrUnitPort;
    return SendRecvHexRetry(HandleOf(ports.ErrUnitPort), preamble, request);
}

BoardReply BoardCommandByIndex(int port_no, std::string_view preamble, const BusRequest& request,
                               std::string_view settings) {
    return SendRecvHexRetry(OpenCommPortIndex(settings, port_no), preamble, request);
}

BoardReply BoardCommandOnce(int port_no, std::string_view preamble, const BusRequest& request) {
    const PortHandle port = OpenCommPortIndex(Ports().ErrUnitPortSetting, port_no);
    if (!port) return {};
    if (request.Addr != kBroadcast) return SendRecvHex(port, FrameText(preamble, request), request.Addr);
    HexSend(port, FrameText(preamble, request));
    return {};
}

}  // namespace qkcom
