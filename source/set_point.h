// From the host's request to the set-point OutputParams, whose voltages and currents are hundredths of a volt
// and of an ampere: a percentage times the rated value. Nothing here talks to a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/state/gear_info.h"
#include "foundation/state/power_data.h"
#include "foundation/text/numbers.h"

namespace qkcom {

// Values of Revers; any other is forward.
inline constexpr std::uint8_t kReversePower = 1;
inline constexpr std::uint8_t kPhasesAsGiven = 3;  // the wiring mode has no say in voltages and currents

struct OutputRequest {
    int Wiring = 1;
    std::uint8_t PhaseSeq = 0;
    std::uint8_t Revers = 0;

    // Percent of the rated values: one for all phases, or three.
    TdbArray VoltPer{0};
    TdbArray CurrPer{0};

    // The element "H", "A", "B" or "C" and a power factor such as "0.5L" or three angles such as "30;30;30".
    // For explicit angles, those of Ub and Uc as "120,240" and those of the currents as "60,60,60".
    std::string Iabc = "H";
    std::string PF = "1.0";

    bool DropVoltageFirst = false;

    // A pause or a switch-off keeps the wiring mode of the output it follows: the source goes on reading its
    // voltages as it did, so a pause after a three-wire output stays at the line voltages it had.
    bool KeepsWiringMode = false;
};

// The value of a phase in a list of one or three.
inline double OfPhase(int phase, const TdbArray& values) { return values.at(values.size() == 3 ? phase : 0); }

// Which voltages and currents of a set-point count.
inline bool IsZero(double set_value) { return RoundsToZero(set_value, 10000); }
inline bool IsSet(double set_value) { return RoundEven(set_value * 10000) > 0; }
bool SetsNothing(const Power_Data& set_point);

// Of a set-point or a reading: on all phases, the voltage to two decimals and the current to four.
bool HasNoVoltage(const Power_Data& data);
bool HasNoCurrent(const Power_Data& data);

// Exactly none, not even one too small for its register.
inline bool CarriesNoCurrent(const Power_Data& point) {
    return point.Ia == 0 && point.Ib == 0 && point.Ic == 0;
}

// False for a power factor that is no number or lies outside -1 to 1, and for a list of angles with a field
// that is no number, which would pass for 0 degrees. An empty field is 0 degrees.
bool IsValidPF(std::string_view pf);

// False for such a list of the power factor, and, where it lists by commas, of the element's angles of Ub
// and Uc. A power factor that is no list passes.
bool HasValidAngles(const OutputRequest& request);

// Within the host's and the source's limits. The wiring mode may also be kNoWiringRules.
inline constexpr int kNoWiringRules = -1;
void Target_SetVoltages(int wiring, const TdbArray& percents);
void Target_SetCurrents(int wiring, const TdbArray& percents);

// No voltage and no current, whatever the rated values are.
void Target_SetZero();

// Also puts the voltages 120 degrees apart. A frequency of 0 changes nothing.
void Target_SetFrequency(double hertz);

// The whole set-point but its frequency and wave type. With an empty element the voltage angles stay as they
// are. Throws, and changes nothing, unless IsValidPF.
void Target_Compute(const OutputRequest& request);

}  // namespace qkcom
