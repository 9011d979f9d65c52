// What only the source control needs to remember. The set-point itself is in Output().
#pragma once

#include <cstdint>

#include "foundation/serial/wait.h"
#include "foundation/state/library_state.h"

namespace qkcom {

// Seconds that the steps of the last output took.
struct AdjustTimings {
    double AdjustUIPrepareTime = 0;
    double GlAdjustPowerPrepareTime = 0;
    double GearBeforeTime = 0;
    double GearAfterTime = 0;
    double SourceOutPutTime = 0;
    double ReviseBeforeStableTime = 0;
    double ReviseAfterStableTime = 0;
};

// Stores the time on `watch` when its scope ends, however that happens.
class Timed {
public:
    explicit Timed(double& seconds, Stopwatch watch = {}) : seconds_(seconds), watch_(watch) {}
    ~Timed() { seconds_ = watch_.Seconds(); }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    double& seconds_;
    Stopwatch watch_;
};

struct SourceControlState {
    bool OutPutMode = false;  // the host's wish for VOutMode
    int ForceFloatReviseMode = 0;

    bool ZeroCurrentFlag = false;     // the output's rated current is 0
    bool ZeroCurrentPending = false;  // the next set-point without current on phase A tells the source so
    double LastOutputFreq = 50;

    AdjustTimings Timings;

    // Amplifier limits that an output gave the source itself, rather than the host; it has to lift them.
    bool OwnLimitU = false;
    bool OwnLimitI = false;

    // How often the output has been switched off, and its current paused; see SourceCall.
    std::uint64_t SwitchOffs = 0;
    std::uint64_t Pauses = 0;
};

inline SourceControlState& SourceControl() { return LibraryState<SourceControlState>(); }
inline AdjustTimings& Timings() { return SourceControl().Timings; }

}  // namespace qkcom
