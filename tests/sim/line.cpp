/*
 * Carries each write to the scripted reply or to the instruments and brings what they answer back
 * as bytes that come due later. `Write` logs the frame, asks `ReplyTo`, applies the faults and
 * hands the rest to `Say`, which queues pieces by due time; `Read` collects those that are due by
 * now. Time moves on outside, so a reply is seen once the clock has reached it.
 */
#include "tests/sim/line.h"

#include <algorithm>

namespace sim {
namespace {

class FunctionInstrument : public Instrument {
public:
    explicit FunctionInstrument(std::function<Bytes(const Bytes&)> answer) : answer_(std::move(answer)) {}
    Bytes Answer(const Bytes& request) override { return answer_(request); }

private:
    std::function<Bytes(const Bytes&)> answer_;
};

// Tests before it counts down, so a count at 0 stays there: 2 strikes twice, then no more.
bool Strikes(int& count) { return count > 0 && count-- > 0; }

// What an instrument that talks at other settings makes of a frame: no byte as it was sent.
Bytes Garbled(Bytes bytes) {
    for (char& byte : bytes) byte = static_cast<char>(~byte);
    return bytes;
}

}  // namespace

Instrument& Line::AnswerWith(std::function<Bytes(const Bytes&)> answer) {
    return Add<FunctionInstrument>(std::move(answer));
}

double Line::CharacterSeconds() const {
    if (!paced) return 0;
    using qkcom::platform::Parity;
    using qkcom::platform::StopBits;
    const double stop_bits = settings.stop_bits == StopBits::One   ? 1
                             : settings.stop_bits == StopBits::Two ? 2
                                                                   : 1.5;
    const double parity_bits = settings.parity == Parity::None ? 0 : 1;
    // One start bit leads: 8 data bits without parity and with one stop bit make 10 bits, at 9600
    // baud about 1.04 ms.
    return (1 + settings.data_bits + parity_bits + stop_bits) / settings.baud;
}

void Line::Say(const Bytes& bytes, double delay) {
    const double character = CharacterSeconds();
    const std::size_t size = character > 0 ? 1 : piece_size > 0 ? piece_size : bytes.size();
    const double gap = character > 0 ? character : piece_gap;
    double due = Seconds() + delay + character;
    for (std::size_t start = 0; start < bytes.size(); start += size, due += gap) {
        // Goes in before the first piece that is due later, so pieces due at the same moment keep
        // the order they were said in.
        const auto later =
            std::ranges::find_if(on_the_way_, [&](const auto& piece) { return piece.first > due; });
        on_the_way_.emplace(later, due, bytes.substr(start, size));
    }
}

std::vector<std::string> Line::TakeSentText() {
    std::vector<std::string> sent;
    for (; taken_ < writes.size(); ++taken_) sent.push_back(writes[taken_].bytes);
    return sent;
}

std::vector<std::string> Line::TakeSent() {
    std::vector<std::string> sent = TakeSentText();
    std::ranges::transform(sent, sent.begin(), Spell);
    return sent;
}

bool Line::Write(const Bytes& bytes) {
    if (unplugged) return false;
    const double now = Seconds();
    sent_until_ = std::max(now, sent_until_) + static_cast<double>(bytes.size()) * CharacterSeconds();
    writes.push_back({now, bytes, settings});
    auto [reply, lateness] = Strikes(drop_requests) ? Reply{} : ReplyTo(bytes);
    // An empty reply returns first, so silence does not use up a count of `drop_replies`.
    if (reply.empty() || Strikes(drop_replies)) return true;
    if (reply.size() > 1 && Strikes(corrupt_replies)) reply[reply.size() - 2] ^= 0x40;
    if (Strikes(truncate_replies)) reply.resize(reply.size() / 2);
    // `Say` counts from now, so the time that the request still needs to cross is added.
    Say(reply, sent_until_ - now + reply_delay + lateness);
    return true;
}

Bytes Line::Read(std::size_t limit) {
    constexpr double kRoundingSlack = 1e-7;
    if (unplugged) return {};
    const double now = Seconds();
    for (; !on_the_way_.empty() && on_the_way_.front().first <= now + kRoundingSlack;
         on_the_way_.pop_front()) {
        queued_ += on_the_way_.front().second;
    }
    // Differs once per clock reading, so a second read at the same moment gets no more babble.
    if (std::exchange(last_babble_, now) != now) queued_ += babble;
    Bytes bytes = queued_.substr(0, limit);
    queued_.erase(0, limit);
    return bytes;
}

Line::Reply Line::ReplyTo(const Bytes& request) {
    Reply reply;
    if (script_.empty()) {
        for (const auto& instrument : instruments_) {
            const auto& own = instrument->listens_at;
            const Bytes heard = !own || *own == settings ? request : Garbled(request);
            const Bytes answer = instrument->Answer(heard);
            if (!answer.empty()) reply.lateness = std::max(reply.lateness, instrument->Lateness(heard));
            reply.bytes += answer;
        }
    } else {
        reply.bytes = script_.front();
        script_.pop_front();
    }
    return reply;
}

}  // namespace sim
