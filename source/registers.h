// The source's registers for its set-point, its amplifier and its alarms. Numbers are unsigned, the high byte
// first. 50 Hz, 220 V and 5 A at 60 degrees on phase A alone, as the block at 0002h:
//
//     1388  55F0 0000 0000  0000C350 00000000 00000000  1770 0000 0000  2EE0 5DC0  00    00
//     f     Ua   Ub   Uc    Ia       Ib       Ic        U-to-I angles   Ub   Uc    form  wave type
//
// A value never wraps: a write with one that does not fit its field is false, and sends nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/state/power_data.h"
#include "source/source_call.h"

namespace qkcom {

// An angle in hundredths of a degree, brought into one turn when it does not fit as it is.
Bytes AngleField(double degrees);

// What `build` makes; nothing when one of its values does not fit.
std::optional<Bytes> PayloadOf(const std::function<Bytes()>& build);

// Writes a set-point and sets the run lamp: to "on" before any live write, unless the lamp has answered to
// "on" or to the alarm already, and to "off" only once the source has taken a zero. After a switch-off only
// one without voltage and current goes out; after a pause in between, the remaining tries carry no current.
// One without current is written once more for each request whose wait for a reply it interrupts.
bool Source_SetOutput(const SourceCall& call, Power_Data point);

// The set-point that the source is to reach by its own built-in meter. The lamp as for Source_SetOutput.
bool Source_SendInsideAdjust(const SourceCall& call, const Power_Data& point);

// Switches the output off for good, on the port in the source's slot; every call under way is bound by it.
// Once the source has taken the zero, lifts the amplifier limits that an output gave the source itself.
bool SwitchOutputOff();

// SwitchOutputOff, as the library's own answer to an alarm.
bool Source_PowerOff();

// Lights the lamp for an output that stands, unless it has been switched off meanwhile.
void ShowOutputOn(const SourceCall& call);

// Shows the alarm on the lamp and ends the wave type.
void GiveUpOutput();

// Four bytes.
bool Source_MiniAdjust(const SourceCall& call, ByteView adjustment);

// Makes a source of HarmOutputType 1 add the harmonics to its output.
bool Source_RaiseHarmonics(const SourceCall& call);

// In volts and amperes; 0 lifts the limit. Neither touches AmpMaxU or AmpMaxI.
bool SetAmplifierMaxU(double volts);
bool SetAmplifierMaxI(double amperes, Tries tries = kSourceTries);

// Both limits, but for one that the host has set itself.
void LimitAmplifier(double volts, double amperes);

// Lifts what LimitAmplifier has left on the source. Every output that may have set limits of its own does so
// on its way out, or a later output would run under them; so does every switch-off that the source takes.
void LiftOwnAmplifierLimits();

// Four hex digits, or "RECV_BAD".
inline constexpr std::string_view kNoAlarm = "0000";
std::string ReadSourceAlarm();

// "0502" as "Ua|Uc|Ib| Alarm".
std::string FormatAlarmFlags(std::string_view alarm);

}  // namespace qkcom
