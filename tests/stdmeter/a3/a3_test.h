// The fixture for the meters that speak in A3 frames: a source, and a line of its own for the meter.
#pragma once

#include "foundation/text/text.h"
#include "tests/sim/instruments/a3_wire.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {

using sim::A3Frame;
using sim::A3Measurement;

// One write or reply, from the bodies of its frames in hex.
inline sim::Bytes Frames(const std::vector<std::string>& bodies) {
    sim::Bytes frames;
    for (const std::string& body : bodies) frames += A3Frame(Hex(body));
    return frames;
}

// The same as TakeSent spells it.
inline std::string Sent(const std::vector<std::string>& bodies) { return Spell(Frames(bodies)); }

class A3Test : public BenchTest {
protected:
    // The answers to the measurement commands, with a different value in every field.
    const sim::Bytes f0 = A3Measurement(0xF0, {49.98});
    const sim::Bytes f1 = A3Measurement(0xF1, {101.5, 102.5, 103.5, 307.12345});
    const sim::Bytes f2 = A3Measurement(0xF2, {-201.25, 202.25, 203.25, 204.75});
    const sim::Bytes f3 = A3Measurement(0xF3, {301, 302, 303, 906});
    const sim::Bytes f4 = A3Measurement(0xF4, {0.51, 0.52, -0.53, 0.054321});
    const sim::Bytes f5 = A3Measurement(0xF5, {120.5, 240.25, 350, 181, 10});
    const sim::Bytes f6 = A3Measurement(0xF6, {220.1, 220.2, 220.3, 1.1, 0.012345, 5.3, 57.7, 57.8, 57.9});
    const sim::Bytes everything = f6 + f1 + f2 + f3 + f0 + f4 + f5;

    // Through `read`, StdMeter_Read or StdMeter_Read_Real, with the meter giving this reply.
    std::string ListOf(decltype(StdMeter_Read) read, const std::string& model, const sim::Bytes& reply) {
        line.Script({reply});
        TextBuffer list{""};
        read(list, Cat(model, ',', kMeterCom).c_str(), kSourceCom);
        return list.Text();
    }

    // Between the last two writes to the meter.
    double LastGap() const { return line.writes.back().time - line.writes.end()[-2].time; }

    sim::Source& source = Com(kSourceCom).Add<sim::Source>();
    sim::Line& line = Com(kMeterCom);
};

}  // namespace qkcom
