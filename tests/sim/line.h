// A simulated serial line: the instruments on it, all that the library wrote to it, and its faults.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/sim/wire.h"

namespace sim {

using qkcom::platform::LineSettings;

struct Transmission {
    double time;
    Bytes bytes;
    LineSettings settings;
};

class Line {
public:
    template <class T, class... Arguments>
    T& Add(Arguments&&... arguments) {
        auto instrument = std::make_shared<T>(std::forward<Arguments>(arguments)...);
        instruments_.push_back(instrument);
        return *instrument;
    }

    // An instrument in one function.
    Instrument& AnswerWith(std::function<Bytes(const Bytes& request)> answer);

    // The replies to the next writes, in place of the instruments'. An empty one is silence.
    void Script(const std::vector<Bytes>& replies) {
        script_.insert(script_.end(), replies.begin(), replies.end());
    }

    // Bytes that come unasked, `delay` seconds from now.
    void Say(const Bytes& bytes, double delay = 0);

    // The writes since the last call, each spelled "B1 03 ...", or as it is for a text protocol.
    std::vector<std::string> TakeSent();
    std::vector<std::string> TakeSentText();

    std::vector<Transmission> writes;  // all of them
    LineSettings settings;

    // The line at its own pace, when a test asks for it: each character takes its time at the line's
    // settings, writes go out one behind the other, an instrument hears a request once its last character has
    // crossed, and its reply comes at that rate too. Otherwise bytes cross at once.
    bool paced = false;
    double CharacterSeconds() const;  // 0 unless paced
    bool is_open = false;
    int times_opened = 0;

    // Faults. The counts run down with each write or reply that they hit.
    int drop_requests = 0;     // no instrument hears them
    int drop_replies = 0;      // the instrument has acted all the same
    int corrupt_replies = 0;   // a bit of the last byte but one flips
    int truncate_replies = 0;  // the second half is lost
    double reply_delay = 0;
    std::size_t piece_size = 0;  // replies come in pieces of this size,
    double piece_gap = 0.005;    // so far apart
    Bytes babble;                // comes anew every millisecond
    bool unplugged = false;      // the driver refuses everything
    bool refuses_settings = false;

    // The driver's side.
    bool Write(const Bytes& bytes);
    Bytes Read(std::size_t limit);

private:
    struct Reply {
        Bytes bytes;
        double lateness = 0;
    };

    Reply ReplyTo(const Bytes& request);

    std::vector<std::shared_ptr<Instrument>> instruments_;
    std::deque<Bytes> script_;
    std::deque<std::pair<double, Bytes>> on_the_way_;
    Bytes queued_;
    std::size_t taken_ = 0;
    double last_babble_ = -1;
    double sent_until_ = 0;  // when the last write's last character has crossed
};

}  // namespace sim
