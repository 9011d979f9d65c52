#include "stdmeter/replies.h"

#include "foundation/files/debug_log.h"
#include "foundation/serial/receive.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {

std::string RecvQn8626Reply(const PortHandle& port, std::size_t length, const Answers& answers) {
    const Answers in_characters =
        answers ? Answers{[&](std::string_view frame) { return answers(HexToAscii(frame)); }} : Answers{};
    const std::string hex =
        HexStrRecvQZ(port, Config().StdmeterWaittime * 1.5, FrameRule::EndsInSemicolon, in_characters);
    if (IsRecvBad(hex)) {
        DebugLog("bzb_qn8626_js_Bad", hex == kRecvBad ? hex : HexToAscii(GetSepField(hex, ':', 1)));
        return kRecvBad;
    }
    // Only the long replies have a head by which the noise before them can be told.
    std::string reply = length > 100 ? FromFirst(HexToAscii(hex), "SA") : HexToAscii(hex);
    DebugLog(reply.size() == length ? "bzb_qn8626_js_ok" : "bzb_qn8626_js_LengthErr", reply);
    return reply;
}

std::string RecvFixedLength(const PortHandle& port, std::size_t length) {
    std::string reply;
    const bool complete = Receive(port, Timeout::Total(1.0), [&](ByteView bytes) {
        reply += bytes;
        return reply.size() >= length;
    });
    return complete ? LeftText(reply, length) : kRecvBad;
}

std::string RecvAsciiReply(const PortHandle& port, std::size_t length) {
    std::string reply = RecvFixedLength(port, length);
    std::ranges::replace(reply, '\r', ',');
    return reply.starts_with('E') && Contains(reply, ",") ? reply : kRecvBad;
}

std::string RecvVg6422Segments(const PortHandle& port, int count, const Answers& answers) {
    const Segments received =
        HexStrRecvQZ_multiSegment(port, Config().StdmeterWaittime, FrameRule::A301, count, answers);
    if (received.count != count) {
        DebugLog("bzb_VG6422_RecvAll_Err", "not right segnum");
        return kRecvBad;
    }
    if (IsRecvBad(received.text)) return kRecvBad;
    std::string segments;
    for (int number = 1; number <= count; ++number) {
        segments += FromFirst(GetCommaField(received.text, number), "A301") + ',';
    }
    return segments;
}

std::string RecvA6Frame(const PortHandle& port, const Answers& answers) {
    return HexStrRecvQZ(port, 2.0, FrameRule::Radian, answers);
}

}  // namespace qkcom
