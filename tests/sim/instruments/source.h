// The three-phase source: Modbus slave B1h, plain or, when its version says so, only through the envelope.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "tests/sim/instruments/modbus_slave.h"

namespace sim {

// In hertz, volts, amperes and degrees.
struct Quantities {
    double frequency = 0;
    std::array<double, 3> u{};
    std::array<double, 3> i{};
    std::array<double, 3> phi{};
    double angle_ub = 0;
    double angle_uc = 0;
};

class Source : public ModbusSlave {
public:
    // Versions, as register 0 gives them: generation 6 and 120 A.
    static constexpr int kPlain = 0x060C;
    static constexpr int kWithFlags = 0x160C;
    static constexpr int kEnveloped = 0x1E0C;
    static constexpr char kFirmwareKey[] = "test1234";

    explicit Source(int version = kPlain, int flags = 0);

    Bytes Answer(const Bytes& request) override;

    // What stands at its terminals now.
    Quantities Output() const;

    // `listener` runs after every request that wrote to the source, and so may have changed its output.
    void OnChange(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    Quantities set_point;  // the last one written; a test may also set it
    std::string session_key = "Zq7#p";

protected:
    void Write(int first, const Bytes& data) override;

private:
    Bytes AnswerFrame(const Bytes& request);
    Bytes AnswerEnvelope(const Bytes& envelope);

    std::vector<std::function<void()>> listeners_;
};

}  // namespace sim
