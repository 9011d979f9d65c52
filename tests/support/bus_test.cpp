#include "tests/support/bus_test.h"

#include <cmath>
#include <sstream>

namespace qkcom {
namespace {

std::string Request(const sim::Bytes& preamble, int kind, int address, int command, const sim::Bytes& data) {
    return Spell(preamble + sim::BusFrame(kind, address, sim::Field(command) + data));
}

}  // namespace

std::optional<std::string> Outputs::Written() const {
    std::ostringstream all;
    all.precision(12);
    const auto add = [&](const auto& value, const auto& untouched) {
        if (value != untouched) all << '|' << value;
    };
    add(text.Text(), TextBuffer::kUntouched);
    add(text2.Text(), TextBuffer::kUntouched);
    add(number, kUntouched);
    add(number2, kUntouched);
    add(real, kUntouched);
    add(real2, kUntouched);
    if (all.str().empty()) return std::nullopt;
    return all.str().substr(1);
}

std::string Frame(int address, int command, const sim::Bytes& data, int kind) {
    return Request(Hex("FE FE FE FE FE"), kind, address, command, data);
}

std::string FrameFourFE(int address, int command, const sim::Bytes& data) {
    return Request(Hex("FE FE FE FE"), 1, address, command, data);
}

std::string FrameFD(int address, int command, const sim::Bytes& data) {
    return Request(Hex("FD FD FD FD FD"), 2, address, command, data);
}

void BusTest::Check(const std::vector<BusCase>& cases) {
    for (const BusCase& row : cases) {
        SCOPED_TRACE(row.call.spelling);
        line.TakeSent();
        bus.payload = row.reply;
        Outputs out;
        EXPECT_EQ(row.call.run(out), row.result);
        EXPECT_EQ(line.TakeSent(), row.sent);
        EXPECT_EQ(out.Written(), row.output);
    }
    bus.payload = sim::kAck;
}

std::vector<int> BusTest::Pauses(const std::function<void()>& call) {
    const std::size_t first = line.writes.size();
    call();
    std::vector<int> pauses;
    for (std::size_t i = first; i < line.writes.size(); ++i) {
        const double next = i + 1 < line.writes.size() ? line.writes[i + 1].time : sim::Seconds();
        pauses.push_back(static_cast<int>(std::lround(1000 * (next - line.writes[i].time))));
    }
    return pauses;
}

}  // namespace qkcom
