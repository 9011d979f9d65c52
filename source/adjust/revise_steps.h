// The second half of a closed loop, in steps that the editions put together each in its own way.
#pragma once

#include <optional>
#include <string_view>

#include "source/correction/stability.h"
#include "source/source_call.h"

namespace qkcom {

// Leaves the text in LastError; always false.
bool FailWith(std::string_view error);

// Only sources of generation 5 and 6 take a reading back.
bool SourceCorrectsItself();

// False, with its LastError, when the host has chosen a second standard meter that it has not set up.
bool ChosenMeterExists();

// The grades for the waits after a correction: the library's, and those of a meter's port.
Grades CorrectionGrades();
Grades CorrectionGrades(const TSerialPort* meter);

// Asks the source for its alarms. One that is raised switches the output off, and its flags go into LastError
// behind `error`.
enum class Alarm { None, Raised, Unreadable };
Alarm CheckAlarm(std::string_view error, std::string_view log_tag, std::string_view unreadable_log_tag);
inline Alarm CheckAlarm(std::string_view error, std::string_view log_tag) {
    return CheckAlarm(error, log_tag, log_tag);
}

// What cuts a correction short: the first edition also heeds the host's stop request, the second only a
// switch-off.
enum class Heeds { SwitchOff, StopRequest };
bool CutShort(const SourceCall& call, Heeds heeds);

// Writes MeasuredData back, as floats where the source takes them. False when the source did not take it.
bool ReviseBack(const SourceCall& call);

// A write-back that the source did not take leaves the output as far off as it was: false, with the text of a
// source that did not take its data. One withdrawn at a switch-off or a pause is no fault of the source, and
// each edition deals with the switch-off as it does elsewhere, and goes on after the pause.
bool WrittenBack(const SourceCall& call, bool taken);

// Does what is due for a meter that allows no full write-back, and says whether the source took it. Nothing
// for every other meter.
std::optional<bool> ReviseByPartialMeter(const SourceCall& call);

// The MTE-K2008 is fine enough to be worth a second write-back. Nothing for other meters. False when it is
// cut short, and when the source does not take the reading: that says so in LastError.
bool ReviseTwice(const SourceCall& call, TSerialPort* meter, Heeds heeds);

// Corrects the set-point with the software tables until the deviation is within the limit, which marks the
// load point, and then lifts the amplifier's limits, also when it is cut short.
struct TablePasses {
    int count;
    double pause;  // after each set-point
    Grades grades;
    double limit = 0.05;
    double last_limit = 0.05;  // after the last pass
    Heeds heeds = Heeds::SwitchOff;
};
// Within: the output was read within its limit after the last set-point, and the point is marked unless its
// pairs could not be stored. Outside: the passes may have lost the output or the meter on the way.
enum class TablesEnd { Within, Outside, CutShort };
TablesEnd ReviseByTables(const SourceCall& call, TSerialPort* meter, const TablePasses& passes);

// Whether the harmonics are in the output from the start and a QK8622B is there to measure them.
bool MeasuresHarmonicsAtOnce();

// HarmReviseTime passes of the harmonic correction.
void ReviseHarmonics(const SourceCall& call);

// A VD-6222 on the source's line. False when it did not take the code.
bool IsVd6222WithWiringRegister(std::string_view model);
bool WriteVd6222Wiring(const SourceCall& call, std::string_view code);

// A three-wire output is corrected with the meters in four-wire mode; this puts them into their final one.
// False, with its LastError, when a meter refuses its ranges or does not take its wiring mode.
bool RestoreThreeWire(const SourceCall& call);

// Behind a current transformer the output creeps for seconds, and is written back once or twice more.
class TransformerPasses {
public:
    // Before the first reading.
    TransformerPasses();

    // False when it is cut short, and when the source does not take a reading: that says so in LastError.
    bool Run(const SourceCall& call, TSerialPort* meter, Heeds heeds) const;

private:
    bool large_current_;
};

}  // namespace qkcom
