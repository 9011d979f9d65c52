// The three-phase source: Modbus slave B1h, plain or, when its version says so, only through the envelope.
// Its output misses the set-point by its errors until a reading is written back, and again after the next
// set-point.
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
    static constexpr int kAlarmRegister = 0x0090;
    static constexpr char kFirmwareKey[] = "test1234";

    explicit Source(int version = kPlain, int flags = 0);

    Bytes Answer(const Bytes& request) override;

    // What stands at its terminals now.
    Quantities Output() const;

    // `listener` runs after every request that wrote to the source, and so may have changed its output.
    void OnChange(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    Quantities set_point;  // the last one written; a test may also set it
    std::string session_key = "Zq7#p";

    // Its imperfections.
    double gain_error = 0;        // of every voltage and current: 0.005 is 0.5 % too much
    double angle_error = 0;       // degrees, from each voltage to its current
    double settling_seconds = 0;  // for the ramp to a new set-point
    double noise = 0;             // the largest relative departure; the same at the same moment

protected:
    void Write(int first, const Bytes& data) override;

private:
    Bytes AnswerFrame(const Bytes& request);
    Bytes AnswerEnvelope(const Bytes& envelope);

    Quantities Steady() const;
    void MoveTo(const Quantities& point);
    void TakeInsideAdjust(const Bytes& data);
    void CorrectVoltages(const Bytes& data);
    void CorrectCurrents(const Bytes& data);
    void CorrectAngles(const Bytes& data);
    void CorrectFromFloats(const Bytes& data);

    std::vector<std::function<void()>> listeners_;
    Quantities correction_;  // added to the output
    Quantities ramp_start_;
    double ramp_time_ = 0;
};

}  // namespace sim
