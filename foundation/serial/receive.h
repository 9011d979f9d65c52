// Receiving: one loop, given a time-out and a rule for "complete", and the hex-text receivers built on it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/serial/frame_rules.h"
#include "foundation/serial/serial_port.h"
#include "foundation/serial/wait.h"

namespace qkcom {

struct Timeout {
    double first;    // before the first byte
    double seconds;  // from then on
    bool restarts;

    // Bounds the silence before the first byte and between reads.
    static constexpr Timeout Idle(double seconds) { return {seconds, seconds, true}; }
    // The same, for a device that may take longer to begin its answer than to go on with it.
    static constexpr Timeout Idle(double first, double between) { return {first, between, true}; }
    // Bounds the whole reply.
    static constexpr Timeout Total(double seconds) { return {seconds, seconds, false}; }
};

// Runs from the moment that the port's last write has left the line, when its device has heard it.
Stopwatch SinceSent(const PortHandle& port);

// Hands each read to `take` until that says the reply is complete. False at the time-out, when the port is
// closed, and once kTransferLimit bytes have come in vain. The time-out runs from the moment that the port's
// last write has left the line: until then the device has not heard the request.
bool Receive(const PortHandle& port, Timeout timeout, const std::function<bool(ByteView)>& take);

// Whether a whole frame, as hex text, is the answer to the request asked. A device that answered late answers
// into the next request's wait; where its replies name what they answer, a frame that answers another request
// is passed over, and the receive goes on within the same wait.
using Answers = std::function<bool(std::string_view frame)>;

// One frame as hex text. After `idle_seconds` of silence "RECV_BAD", behind what did come and a ":". With
// `board`, the board frames of other addresses are passed over; with `answers`, every frame that is none.
std::string HexStrRecvQZ(const PortHandle& port, double idle_seconds, FrameRule rule,
                         std::optional<int> board = std::nullopt);
std::string HexStrRecvQZ(const PortHandle& port, double idle_seconds, FrameRule rule, const Answers& answers);

struct Segments {
    std::string text;  // each frame followed by ",", or the failure text of HexStrRecvQZ
    int count = 0;     // the whole frames, also after a failure
};

// At least `min_frames` frames, with nothing behind the last. With `answers`, the frames that are none are
// passed over: they are neither counted nor handed back.
Segments HexStrRecvQZ_multiSegment(const PortHandle& port, double idle_seconds, FrameRule rule,
                                   int min_frames, const Answers& answers = {});

// A Modbus reply of unknown length as hex text, or "RECV_BAD" after 1.5 s of silence. With `skip_preamble`,
// leading FEh and F9h bytes are dropped and a frame from 01h to 17h is complete too.
std::string RecvModbusFrame(const PortHandle& port, bool skip_preamble);

}  // namespace qkcom
