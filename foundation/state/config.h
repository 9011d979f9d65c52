// The settings of qkcomconf/qkcomconf.ini beside the library, named after their keys. The file is read once,
// at load; exports and the meter set-up change some of the values later, in memory only. Times are seconds.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/state/library_state.h"

namespace qkcom {

struct Configuration {
    // Time-outs and pauses of the lines.
    double ErrWaittime = 0.5;
    double SourceWaittime = 1.0;
    double StdmeterWaittime = 2.0;
    double Waittime4open = 0.2;
    double PurgeCommDelay = 0.05;

    // The closed-loop correction: its window of readings, their spacing, and a tight and a loose grade.
    int SampleTIME = 3;
    double IntervalWaitTime = 0.05;
    double BpGrade1 = 0.05;
    double BpGrade2 = 0.1;
    double ReviseTime = 0;
    bool QK8622UURevise = false;

    // Harmonic outputs.
    double HarmStableTime = 3.0;
    int HarmReviseTime = 2;  // passes
    int HarmReviseMode = 0;
    bool IfHarmRevise = true;

    // The standard meter and its ranges.
    double DelayAfterGearChange = 0.5;
    bool IFCheckGear = false;
    double CheckGearIntervalTime = 1.0;
    double CheckGearMaxWaitTIme = 7.0;
    int SetMode8622b = 0;
    int ReadMode8622b = 1;
    bool QK8622ReadUacSupport = true;

    std::atomic<int> DebugLevel = 0;
    bool ifThreadLog = true;

    // The key that the source's firmware holds. A secret: never written, never logged.
    std::string EnvelopeDefaultKey;
};

inline Configuration& Config() { return LibraryState<Configuration>(); }

// Held for one operation on the configuration file, ParaState.ini or an INI log, or to start the log thread.
std::mutex& ConfigLock();

// Reads the file and writes every value back, so that it lists all keys.
void LoadDllConfig();

}  // namespace qkcom
