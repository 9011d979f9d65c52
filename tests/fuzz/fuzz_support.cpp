/*
 * Calls one export on a simulated bench while the fuzz input decides what comes back for each
 * request: the simulated answer, a changed one, plain noise, or a well-formed frame around random
 * content, which gets past checksum tests to the parsing behind them. The choice of the export and
 * the replies draw on the same input, so the order of requests decides which bytes shape which
 * reply. A hang or an overflow of an argument ends the process through Require.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "tests/sim/instruments/a3_wire.h"
#include "tests/sim/instruments/bus.h"
#include "tests/sweep/arguments.h"

namespace fuzz {
namespace {

using sim::Bytes;
using sim::Field;
using sim::Hex;

enum class Reply {
    Own,
    Patched,
    Raw,
    Repeated,
    Bus,
    Modbus,
    A3,
    A4,
    Radian,
    Bluetooth,
    Dlt645,
    kMaxValue = Dlt645
};

// Leaves room for the Bluetooth length, content plus 5, in one byte: 250 + 5 = 255.
constexpr std::size_t kLongestPayload = 250;

// An empty piece is replaced by a zero byte, or the loop would never end.
Bytes RepeatedTo(std::size_t size, const Bytes& piece) {
    Bytes bytes;
    while (bytes.size() < size) bytes += piece.empty() ? Field(0) : piece;
    return bytes.substr(0, size);
}

// A reply that had a CRC keeps a right one.
Bytes Patched(Bytes reply, std::size_t offset, const Bytes& patch) {
    reply = sim::AfterPreamble(reply);
    const bool has_crc = reply.size() > 2 && sim::HasCrc(reply);
    // The offset may equal the size, which appends the patch; beyond that, replace would throw.
    // The reply never gets shorter, so its last two bytes can be cut off below.
    reply.replace(offset % (reply.size() + 1), patch.size(), patch);
    return has_crc ? sim::WithCrc(reply.substr(0, reply.size() - 2)) : reply;
}

// As many registers as were asked for, or the echo of a write.
Bytes ModbusReply(const Bytes& request, const Bytes& content) {
    if (request.size() < 6) return {};
    // Functions up to 4 are reads; the higher ones are answered by an echo of the first six bytes.
    if (sim::Number(request, 1) > 4) return sim::WithCrc(request.substr(0, 6));
    const std::size_t size = 2 * sim::Number(request, 5);
    return sim::WithCrc(request.substr(0, 2) + Field(size) + RepeatedTo(size, content));
}

Bytes RadianReply(const Bytes& request, const Bytes& content) {
    const Bytes frame = request.substr(0, 2) + Field(content.size(), 2) + content;
    // Without the cast, a byte from 80h up would be subtracted where char is signed.
    const auto add = [](unsigned sum, char byte) { return sum + static_cast<std::uint8_t>(byte); };
    return frame + Field(std::accumulate(frame.begin(), frame.end(), 0U, add), 2);
}

Bytes Summed(const Bytes& frame, const char* end) { return frame + sim::Sum(frame) + Hex(end); }

Bytes FuzzedReply(FuzzedDataProvider& input, const Bytes& whole_request, const Bytes& own) {
    const auto kind = input.ConsumeEnum<Reply>();
    // Returns before any content is drawn, which leaves that input for later replies.
    if (kind == Reply::Own) return own;
    const Bytes request = sim::AfterPreamble(whole_request);
    const Bytes content = input.ConsumeRandomLengthString(kind == Reply::Raw ? 4096 : kLongestPayload);
    switch (kind) {
        case Reply::Patched: return Patched(own, input.ConsumeIntegral<std::uint8_t>(), content);
        case Reply::Repeated: return RepeatedTo(input.ConsumeIntegralInRange(0, 4200), content);
        case Reply::Bus:
            return request.size() < 2
                       ? ""
                       : sim::BusFrame(sim::Number(request, 0), sim::Number(request, 1), content);
        case Reply::Modbus: return ModbusReply(request, content);
        case Reply::A3: return sim::A3Frame(content);
        case Reply::A4: return sim::A3Frame(content, sim::kA4Head);
        case Reply::Radian: return RadianReply(request, content);
        case Reply::Bluetooth: return Summed(Hex("7E7E7E5A") + Field(content.size() + 5) + content, "7EA5");
        case Reply::Dlt645:
            return Summed(Hex("68 010000000000 68 91") + Field(content.size()) + content, "16");
        default: return content;
    }
}

}  // namespace

void Require(bool holds, const std::string& complaint) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", complaint.c_str());
    // The abort gives the fuzzer a crash to record with the input that caused it.
    std::abort();
}

std::vector<const sweep::Export*> ExportsThat(bool (*wanted)(const sweep::Export&)) {
    std::vector<const sweep::Export*> functions;
    for (const sweep::Export& function : sweep::Exports()) {
        if (wanted(function)) functions.push_back(&function);
    }
    return functions;
}

void CallWithFuzzedReplies(FuzzedDataProvider& input, const std::vector<const sweep::Export*>& functions,
                           const std::string& model, bool enveloped) {
    // The list must not be empty: size() - 1 would wrap to the largest index.
    const sweep::Export& function =
        *functions[input.ConsumeIntegralInRange<std::size_t>(0, functions.size() - 1)];
    sweep::FullBench bench{model, enveloped};
    bench.tampering = [&](const Bytes& request, const Bytes& own) {
        return FuzzedReply(input, request, own);
    };
    sim::Post(900, [&] { Require(false, function.name + " hangs"); });

    const sweep::Arguments arguments = sweep::Plausible(function, model);
    const std::string overflow =
        sweep::Overflow(function, arguments, bench.Call(function, arguments).arguments);
    Require(overflow.empty(), overflow);
}

}  // namespace fuzz
