// Tables of bus commands: a call, the frames it must write, the reply it gets, and what it must hand back.
//
//     Check({
//         {CALL(SelectCircuit(2, kBusCom)), {Frame(0x41, 0x11, "2")}},
//         {CALL(IO_Read(out.text, kBusCom)), {Frame(0x41, 0x39)}, "0110", "0110"},
//         {CALL(IO_Read(out.text, kBusCom)), Thrice(Frame(0x41, 0x39)), kSilence, "", false},
//         Refused(CALL(TripModeEn(21, 1, kBusCom))),
//     });
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/instruments/bus.h"
#include "tests/support/bench_test.h"

namespace qkcom {

// The host's variables for the results of a call.
struct Outputs {
    static constexpr std::int32_t kUntouched = -777;

    // Those that were written, in the order below, joined by "|". Nothing when none was.
    std::optional<std::string> Written() const;

    TextBuffer text, text2;
    std::int32_t number = kUntouched, number2 = kUntouched;
    double real = kUntouched, real2 = kUntouched;
};

struct BusCall {
    std::string spelling;
    std::function<int(Outputs&)> run;
};

// The expression may use `out`, its Outputs.
// clang-format off
#define CALL(...) BusCall{#__VA_ARGS__, [&]([[maybe_unused]] Outputs& out) -> int { return __VA_ARGS__; }}
// clang-format on

inline const sim::Bytes kSilence;
inline constexpr std::nullopt_t kNoOutput = std::nullopt;

struct BusCase {
    BusCall call;
    std::vector<std::string> sent;
    sim::Bytes reply = sim::kAck;  // the payload with which every frame but a broadcast is answered
    std::optional<std::string> output = kNoOutput;  // Outputs::Written
    int result = true;
};

// A call that is false, and neither sends nor writes anything.
inline BusCase Refused(const BusCall& call) { return {call, {}, sim::kAck, kNoOutput, false}; }

// A request as Line::TakeSent spells it: kind 01h behind five or four FEh, and kind 02h behind five FDh.
std::string Frame(int address, int command, const sim::Bytes& data = {}, int kind = 1);
std::string FrameFourFE(int address, int command, const sim::Bytes& data = {});
std::string FrameFD(int address, int command, const sim::Bytes& data = {});

inline std::vector<std::string> Twice(const std::string& frame) { return {frame, frame}; }
inline std::vector<std::string> Thrice(const std::string& frame) { return {frame, frame, frame}; }

// A bench with a bus on kBusCom.
class BusTest : public BenchTest {
protected:
    class CannedBus : public sim::Bus {
    public:
        sim::Bytes payload = sim::kAck;

    protected:
        sim::Bytes Execute(const sim::BusCommand&) override { return payload; }
    };

    void Check(const std::vector<BusCase>& cases);

    // The milliseconds from each write of `call` to the next, and from the last to its return.
    std::vector<int> Pauses(const std::function<void()>& call);

    sim::Line& line = Com(kBusCom);
    CannedBus& bus = line.Add<CannedBus>();
};

}  // namespace qkcom
