#include "stdmeter/families/a3/frames/settings.h"

#include "foundation/links/a3_frame.h"
#include "foundation/serial/serial_port.h"
#include "foundation/serial/wait.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/bytes.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "stdmeter/constants.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom::a3 {
namespace {

constexpr RangeCode kVoltageCodes[] = {
    {30, "003000"}, {60, "006000"}, {120, "012000"}, {240, "024000"}, {kAbove, "048000"}};

}  // namespace

std::string ValueByte(int value) { return HexByte(TwosComplement(value, 8)); }

std::string LeadInFrame() { return A301Frame("C027"); }

std::string WiringFrame(std::string_view code) { return A301Frame(Cat("C0", code, "0001")); }

std::string ChannelFrame(const std::array<int, 3>& first, const std::array<int, 3>& second) {
    std::string body = "A5";
    for (const int index : {0, 1, 2}) {
        body += Cat(HexByte(index + 1), ValueByte(first[index]), ValueByte(second[index]), "00");
    }
    return A301Frame(body);
}

Wiring CommonWiring(int mode) {
    switch (mode) {
        case 2: return {"02", "02", false};
        case 3: return {"04", "05", true};
        case 4: return {"03", "03", true};
        case 5: return {"06", "06", true};
        case 6: return {"07", "07", true};
        default: return {"01", "01", false};
    }
}

std::string ChannelFrame(const Wiring& wiring) {
    const int kind = wiring.reactive_pulses ? 1 : 0;
    return ChannelFrame({kind, kind, kind}, {});
}

std::string VoltageCode(double volts) { return CodeFor(kVoltageCodes, VoltsAtMeter(volts)); }

double CurrentForWave(double amperes) { return WaveType() == kSynthesisedWave ? amperes * 1.5 : amperes; }

bool SendTwice(const PortHandle& port, std::string_view frames, double first_pause, double second_pause) {
    for (const double pause : {first_pause, second_pause}) {
        if (!HexSendLogged(port, frames)) return false;
        if (pause > 0) Delay(pause);
    }
    return true;
}

}  // namespace qkcom::a3
