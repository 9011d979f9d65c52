#include "foundation/serial/receive.h"

#include <utility>

#include "foundation/files/debug_log.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

std::string FailedWith(const std::string& partial) {
    return partial.empty() ? kRecvBad : Cat(partial, ':', kRecvBad);
}

constexpr std::string_view kPassedOver = "HexStrRecvQZ_PassedOver";

// Drops from the front of a reply each whole frame that answers another request, until one answers the
// request asked. It looks at each prefix once: the bytes that came do not change.
class PassingOver {
public:
    PassingOver(FrameRule rule, const Answers& answers) : rule_(rule), answers_(answers) {}

    void Drop(std::string& hex) {
        while (answers_ && !decided_ && 2 * (checked_ + 1) <= hex.size()) {
            std::string frame = hex.substr(0, 2 * ++checked_);
            if (!IsProtocolFrame(frame, rule_)) continue;
            decided_ = answers_(frame);
            if (decided_) return;
            DebugLog(kPassedOver, Loggable(frame));
            hex.erase(0, 2 * std::exchange(checked_, 0));
        }
    }

private:
    FrameRule rule_;
    const Answers& answers_;
    std::size_t checked_ = 0;  // the bytes whose prefixes are no whole frame
    bool decided_ = false;
};

// Cuts a stream into frames. It goes byte by byte, because the rules only know a frame that ends the text.
class FrameSplitter {
public:
    FrameSplitter(FrameRule rule, const Answers& answers) : rule_(rule), answers_(answers) {}

    // True when these bytes end with the end of a frame.
    bool Add(ByteView bytes) {
        std::size_t index = whole_.size() / 2;
        whole_ += ToHex(bytes);
        DebugLogAt(4, "Wholeframe", Loggable(whole_));
        for (; index < whole_.size() / 2; ++index) AddByte(index);
        if (LogsLevel(4)) TraceEnd(index);
        return candidate_.empty();
    }

    const std::string& Whole() const { return whole_; }
    const Segments& Frames() const { return frames_; }

private:
    void AddByte(std::size_t index) {
        candidate_.append(whole_, 2 * index, 2);
        frames_.text.append(whole_, 2 * index, 2);
        if (LogsLevel(4)) {
            DebugLog(Cat("framesingle", index), Loggable(candidate_));
            Trace(Cat("recvframe", index), "");
        }
        const bool complete = IsProtocolFrame(candidate_, rule_);
        if (complete && answers_ && !answers_(candidate_)) {
            DebugLog(kPassedOver, Loggable(candidate_));
            frames_.text.resize(frame_start_);
            candidate_.clear();
            return;
        }
        if (complete) {
            ++frames_.count;
            frames_.text += ',';
            frame_start_ = frames_.text.size();
            candidate_.clear();
        }
        if (LogsLevel(4)) {
            Trace(complete ? "is_protocol_frame_true_recvframe" : "is_protocol_frame_false_recvframe",
                  Cat(index, ','));
            if (complete && 2 * index + 2 < whole_.size()) Trace("next", Cat(index, ','));
        }
    }

    void Trace(std::string_view tag, const std::string& prefix) const {
        DebugLog(tag, prefix + (Loggable(whole_) == whole_ ? frames_.text : ByteCount(whole_)));
    }

    void TraceEnd(std::size_t index) const {
        if (candidate_.empty()) return DebugLog("whileout||m||framelen-1", Loggable(whole_));
        if (candidate_ == whole_) return DebugLog("whileout||frame||framesingle", Loggable(whole_));
        Trace(Cat("m|", index), "");
    }

    FrameRule rule_;
    const Answers& answers_;
    std::string whole_;
    std::string candidate_;
    Segments frames_;
    std::size_t frame_start_ = 0;  // in the text, of the frame that is coming
};

std::string ReceiveFrame(const PortHandle& port, double idle_seconds, FrameRule rule,
                         std::optional<int> board, const Answers& answers) {
    constexpr std::string_view kRefusal = "AA7505A1FF";
    if (!port) {
        DebugLog("HexStrRecvQZ_Err", "commhandle=0");
        return kRecvBad;
    }
    std::string hex;
    PassingOver others{rule, answers};
    const bool complete = Receive(port, Timeout::Idle(idle_seconds), [&](ByteView bytes) {
        hex += ToHex(bytes);
        PumpMessagesOnce();
        if (board) DropOtherBoardsFrames(hex, *board);
        others.Drop(hex);
        return IsProtocolFrame(hex, rule);
    });
    if (complete && rule == FrameRule::EndsIn0000 && Contains(hex, kRefusal)) return kRecvBad;

    const std::string shown = rule == FrameRule::Envelope && !hex.empty() ? ByteCount(hex) : Loggable(hex);
    DebugLog(complete ? "HexStrRecvQZ" : "HexStrRecvQZ_BAD", complete ? shown : FailedWith(shown));
    return complete ? hex : FailedWith(hex);
}

}  // namespace

Stopwatch SinceSent(const PortHandle& port) { return Stopwatch{std::max(platform::Now(), port.SentUntil())}; }

bool Receive(const PortHandle& port, Timeout timeout, const std::function<bool(ByteView)>& take) {
    std::size_t room = kTransferLimit;
    double limit = timeout.first;
    Stopwatch waited = SinceSent(port);
    while (port && room > 0 && waited.Seconds() <= limit) {
        PortHandle::RunHostCalls();
        platform::Pause(port.Value(), std::chrono::duration<double>{limit - waited.Seconds()});
        const Bytes bytes = port.Read(room);
        if (bytes.empty()) continue;
        if (take(bytes)) return true;
        room -= bytes.size();
        limit = timeout.seconds;
        if (timeout.restarts) waited.Restart();
    }
    return false;
}

std::string HexStrRecvQZ(const PortHandle& port, double idle_seconds, FrameRule rule,
                         std::optional<int> board) {
    return ReceiveFrame(port, idle_seconds, rule, board, {});
}

std::string HexStrRecvQZ(const PortHandle& port, double idle_seconds, FrameRule rule,
                         const Answers& answers) {
    return ReceiveFrame(port, idle_seconds, rule, std::nullopt, answers);
}

Segments HexStrRecvQZ_multiSegment(const PortHandle& port, double idle_seconds, FrameRule rule,
                                   int min_frames, const Answers& answers) {
    if (!port) {
        DebugLog("HexStrRecvQZ_multiSegment_err", "commhandle=0");
        return {kRecvBad};
    }
    const Stopwatch since_call;
    FrameSplitter splitter{rule, answers};
    const bool complete = Receive(port, Timeout::Idle(idle_seconds), [&](ByteView bytes) {
        if (splitter.Whole().empty()) {
            DebugLogAt(3, "HexStrRecvQZ_multiSegment_startRecv", FormatFloat("0.000", since_call.Seconds()));
        }
        PumpMessagesOnce();
        return splitter.Add(bytes) && splitter.Frames().count >= min_frames;
    });
    if (!complete) {
        DebugLog("HexStrRecvQZ_multiSegment_TimeOut", FailedWith(Loggable(splitter.Whole())));
        return {FailedWith(splitter.Whole()), splitter.Frames().count};
    }
    DebugLogAt(2, "HexStrRecvQZ_multiSegment", Loggable(splitter.Frames().text));
    return splitter.Frames();
}

std::string RecvModbusFrame(const PortHandle& port, bool skip_preamble) {
    std::string hex;
    const bool complete = Receive(port, Timeout::Idle(1.5), [&](ByteView bytes) {
        hex += ToHex(bytes);
        if (skip_preamble) {
            while (hex.starts_with("FE")) hex.erase(0, 2);
            while (hex.starts_with("F9")) hex.erase(0, 2);
            if (hex.starts_with("01") && hex.ends_with("17")) return true;
        }
        return CheckModbusCRCHex(hex);
    });
    return complete ? hex : kRecvBad;
}

}  // namespace qkcom
