// Correction by the library instead of the source. For every load point, INI files in the folder
// SoftwareRevise remember what was sent and what the meter then read, the newest pair first:
//
//     [phase1_UA220.000_UB220.000_UC220.000_IA005.0000_..._angC000.000]      in Ua.ini
//     220.0000=218.905,220.0001,220,221.1,,,,,,,,
//
// The load point is always that of OutputParams.
#pragma once

namespace qkcom {

// Makes RevisedOutput the copy of OutputParams that should give the wanted reading.
void GetSoftSignalData();

// One learning pass: records that sending RevisedOutput gave MeasuredData, then does GetSoftSignalData on
// the tables it has just read. False when a table could not be written (another program kept it too long,
// or it cannot be saved): what it learnt then holds for this output only.
bool UpdateSoftReviseData();

// Marks the load point as corrected, and asks for that mark. A zero output never has it.
void SetReviseOK();
bool IsReviseOK();

// The value at `x` of the line through (x1, y1) and (x2, y2), its slope held between 0.3 and 3 either way.
// `label` only goes to the log.
double GetReviseX(int label, double x, double x1, double x2, double y1, double y2);

}  // namespace qkcom
