// The measurement commands of the VG6422, QK8672 and QK8622B. Each is answered by one segment that repeats
// its code; a value is five bytes behind one that is not read:
//
//     A3 01 02 F1 F1
//     A3 01 1A F1  xx 03 01 10 00 00  xx ...  sum      1100 W on phase A
#pragma once

#include <string>
#include <string_view>

#include "foundation/serial/port_handle.h"
#include "foundation/state/power_data.h"

namespace qkcom::a3 {

inline constexpr char kFrequency[] = "F0";
inline constexpr char kActivePower[] = "F1";  // this and the next three: phases A, B and C, then the total
inline constexpr char kReactivePower[] = "F2";
inline constexpr char kApparentPower[] = "F3";
inline constexpr char kPowerFactor[] = "F4";
inline constexpr char kAngles[] = "F5";      // of Ub, Uc, Ia, Ib and Ic, all from Ua
inline constexpr char kAmplitudes[] = "F6";  // three voltages, three currents, and three voltages again

// And the phase behind it, 07h, 08h or 09h: the powers of the harmonics of phase A, B or C.
inline constexpr char kHarmonicPowers[] = "F8";

// Asks for all seven. The answer begins with F6, F1, F2 and F3, and ends with F5.
inline constexpr char kEverything[] = "A0";
inline constexpr int kSegmentsOfEverything = 7;

// Where the three phases begin in a segment, and the total behind them.
inline constexpr int kVoltagesAt = 1;
inline constexpr int kCurrentsAt = 4;
inline constexpr int kPhaseVoltagesAt = 7;
inline constexpr int kTotalAt = 4;

// Writes the frames in one go. The `count` segments that answer them, each followed by ",", or "RECV_BAD".
// A segment that answers another request, one that came late, is passed over.
std::string Exchange(const PortHandle& port, std::string_view frames, int count);

// Up to three exchanges, with `pause` seconds after each that failed.
std::string ExchangeWithRetry(const PortHandle& port, std::string_view frames, int count, double pause);

// One segment of an answer, as hex text.
class Segment {
public:
    // Segment `number`, counted from 1, or the one that answers `command`.
    static Segment At(std::string_view reply, int number);
    static Segment Of(std::string_view reply, std::string_view command);

    // False when the reply has no such segment.
    explicit operator bool() const { return !hex_.empty(); }

    const std::string& Hex() const { return hex_; }
    std::string Command() const;

    // Value `number`, counted from 1; 0 beyond the last. They throw for a value that is not decimal.
    double Value(int number) const;
    double Frequency() const;

private:
    std::string hex_;
};

// The angles of Ub and Uc that a reading takes.
enum class VoltageAngles { Measured, OfSetPoint };

// Those of the set-point while the wave has a single harmonic or is synthesised.
VoltageAngles VoltageAnglesForWave();

// Store voltages and currents, and the five angles, each within [0, 360).
void StoreAmplitudes(Power_Data& record, const Segment& amplitudes, int voltages_at);
void StoreAngles(Power_Data& record, const Segment& angles, VoltageAngles source);

}  // namespace qkcom::a3
