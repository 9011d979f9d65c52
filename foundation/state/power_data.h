// One set of three-phase quantities: a reading of the standard meter, or a set-point of the source.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qkcom {

inline constexpr std::array kPhases{0, 1, 2};  // A, B, C

// Picks one of three per-phase fields.
template <class T>
constexpr T& OfPhase(int phase, T& a, T& b, T& c) {
    return phase == 0 ? a : phase == 1 ? b : c;
}

// A reading is in volts and amperes, a set-point in hundredths of them. Angles are degrees.
struct Power_Data {
    int WiringMode = 0;
    double Freq = 0;

    // Of the meter built into the source.
    double AuxValue = 0;
    std::uint8_t StatusByte = 0;
    std::string VersionText;

    // Flags of the set-point that the source corrects by itself.
    bool InsideRevise = false;
    bool ThreeWire = false;

    double Ua = 0, Ub = 0, Uc = 0;
    double U2a = 0, U2b = 0, U2c = 0;  // the coil channel
    std::array<double, 6> MeterExtra{};
    double Ia = 0, Ib = 0, Ic = 0;
    double PhiA = 0, PhiB = 0, PhiC = 0;  // from the phase's voltage to its current
    double AngUb = 0, AngUc = 0;          // from Ua
    int PhaseSeq = 0;                     // 0 positive, 1 reverse
    int WaveType = 0;
    double PSum = 0, QSum = 0, SSum = 0;

    // One harmonic a phase; contents in percent.
    std::array<double, 3> HarmAng{};
    std::array<int, 3> HarmNum{};
    std::array<double, 3> HarmVolt{};
    std::array<double, 3> HarmCurr{};

    double& U(int phase) { return OfPhase(phase, Ua, Ub, Uc); }
    double& U2(int phase) { return OfPhase(phase, U2a, U2b, U2c); }
    double& I(int phase) { return OfPhase(phase, Ia, Ib, Ic); }
    double& Phi(int phase) { return OfPhase(phase, PhiA, PhiB, PhiC); }
    double U(int phase) const { return OfPhase(phase, Ua, Ub, Uc); }
    double U2(int phase) const { return OfPhase(phase, U2a, U2b, U2c); }
    double I(int phase) const { return OfPhase(phase, Ia, Ib, Ic); }
    double Phi(int phase) const { return OfPhase(phase, PhiA, PhiB, PhiC); }
};

// Wiring modes are the numbers 0 to 10.
constexpr bool IsThreeWire(int wiring) { return wiring == 2 || wiring == 4 || wiring == 6; }
constexpr bool IsSingleElement(int wiring) { return wiring == 0 || wiring == 7 || wiring == 10; }

}  // namespace qkcom
