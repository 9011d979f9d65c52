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

bool Strikes(int& count) { return count > 0 && count-- > 0; }

}  // namespace

void Line::AnswerWith(std::function<Bytes(const Bytes&)> answer) {
    Add<FunctionInstrument>(std::move(answer));
}

void Line::Say(const Bytes& bytes, double delay) {
    const std::size_t size = piece_size > 0 ? piece_size : bytes.size();
    double due = Seconds() + delay;
    for (std::size_t start = 0; start < bytes.size(); start += size, due += piece_gap) {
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
    writes.push_back({Seconds(), bytes, settings});
    auto [reply, lateness] = Strikes(drop_requests) ? Reply{} : ReplyTo(bytes);
    if (reply.empty() || Strikes(drop_replies)) return true;
    if (reply.size() > 1 && Strikes(corrupt_replies)) reply[reply.size() - 2] ^= 0x40;
    if (Strikes(truncate_replies)) reply.resize(reply.size() / 2);
    Say(reply, reply_delay + lateness);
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
    if (std::exchange(last_babble_, now) != now) queued_ += babble;
    Bytes bytes = queued_.substr(0, limit);
    queued_.erase(0, limit);
    return bytes;
}

Line::Reply Line::ReplyTo(const Bytes& request) {
    Reply reply;
    if (script_.empty()) {
        for (const auto& instrument : instruments_) {
            const Bytes answer = instrument->Answer(request);
            if (!answer.empty()) reply.lateness = std::max(reply.lateness, instrument->Lateness(request));
            reply.bytes += answer;
        }
    } else {
        reply.bytes = script_.front();
        script_.pop_front();
    }
    return reply;
}

}  // namespace sim
