// The error units for hosts that name their port by a text: a start, and numbered orders. The answers are
// texts of the library's own.
#include <array>

#include "bench/bus/reading.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/port_name.h"
#include "foundation/serial/port_registry.h"
#include "qkcom/error_units/error_orders.h"

using namespace qkcom;

namespace {

constexpr char kAcknowledged[] = "6";
constexpr char kRefused[] = "15";
constexpr char kStartRefused[] = "21";

// By address, so that a host may read every position before it looks at the answers.
struct ErrorTexts {
    std::array<std::string, 256> Value, Status;
};

bool Answer(qk_answer& answer, bool success) {
    answer.first = success ? kAcknowledged : kRefused;
    return success;
}

bool ReadError(const UnitBus& bus, std::uint8_t address, qk_answer& answer) {
    const UnitReply reply = bus.Ask(address, kReadResult);
    const Reading error = StatusAndResult(reply, kInThousandths, "0.000");
    if (!error.Ok) {
        answer = {kRefused, ""};
        return false;
    }
    ErrorTexts& texts = LibraryState<ErrorTexts>();
    texts.Value[address] = MidText(error.Text, 3);
    texts.Status[address] = reply.Status();
    answer = {texts.Value[address].c_str(), texts.Status[address].c_str()};
    return true;
}

bool CarryOut(const UnitBus& bus, int32_t order, int32_t position, qk_answer& answer) {
    switch (order) {
        case 2: return ReadError(bus, At(position), answer);
        case 3: return Answer(answer, bus.Send(AtOrAll(position), 0x04).Ok);
        case 4: return Answer(answer, bus.Send(AtOrAll(position), kSearchMark).Ok);
        case 5: return Answer(answer, SaysYes(bus.Ask(At(position), kIsMarkFound)));
        case 6:
        case 7: return Answer(answer, bus.Send(AtOrAll(position), kStartCreepTest).Ok);
        case 8: return Answer(answer, SaysYes(bus.Ask(At(position), kIsCreepTestPassed)));
        case 9: return Answer(answer, bus.Send(AtOrAll(position), 0x0B).Ok);
        case 10: return Switch485Channel(bus, ToByte(position), 1);
        case 11: return Switch485Channel(bus, ToByte(position), 0);
        case 13:
        case 14:
        case 15: return true;
        case 16: return Answer(answer, bus.Send(At(position), kSelectChannel, "8").Ok);
        case 17: return Answer(answer, bus.Send(At(position), kSelectChannel, "0").Ok);
        default: return false;
    }
}

}  // namespace

int32_t ErrorCircles_gFun(const char* port_name, int32_t position, int32_t pulses, int32_t std_pulses,
                          float /*unused*/, const char** answer, int64_t /*unused*/) {
    return GuardedPortNameCall([&] {
        const char*& out = Out(answer);
        PortRegistry& ports = Ports();
        if (!OpenCommPortEntry(ports.SourcePort, ports.ErrUnitPortSetting, PortNumberOf(port_name))) {
            return false;
        }
        ShareSourceLine(ports.ErrUnitPort);
        const UnitBus bus = UnitBus::InItsSlot();
        const bool started = bus.Send(AtOrAll(position), kStartErrorTest, PulseCounts(pulses, std_pulses)).Ok;
        out = started ? kAcknowledged : kStartRefused;
        return started;
    });
}

int32_t ErrorOrder_gFun(const char* port_name, int32_t order, int32_t position, int64_t /*unused*/,
                        qk_answer* answer) {
    return GuardedPortNameCall([&] {
        qk_answer& out = Out(answer);
        const UnitBus bus{PortNumberOf(port_name)};
        return bus && CarryOut(bus, order, position, out);
    });
}

int32_t ErrorPules_gFun(const char* port_name, int32_t mode, int32_t position, int64_t /*unused*/,
                        int32_t /*unused*/, qk_answer* answer) {
    return GuardedPortNameCall([&] {
        qk_answer& out = Out(answer);
        if (mode != 2) return false;
        const UnitBus bus{PortNumberOf(port_name)};
        if (!bus) return false;
        const bool passed = SaysYes(bus.Ask(At(position), kIsCreepTestPassed));
        out.second = "";
        return Answer(out, passed);
    });
}
