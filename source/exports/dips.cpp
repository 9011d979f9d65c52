// The exports for voltage dips, the interruption board and the amplifier limits.
#include "qkcom/source/dips.h"

#include "foundation/exports/boundary.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/registers.h"
#include "source/waves/dips.h"

using namespace qkcom;

namespace {

// An instantaneous dip counts in tenths of a 50 Hz cycle.
constexpr double kStepsPerCycle = 10;
constexpr double kStepsPerSecond = 500;

qk_bool StartSequence(int port, const DipSequence& sequence, int option1, int option2,
                      std::initializer_list<double> more_levels, std::optional<int> wave_type = {}) {
    return Guarded([&] {
        SourceCall call;
        return call.Open(port) &&
               StartDipSequence(call, sequence, {option1, option2, more_levels}, wave_type);
    });
}

// Of `tail` only the low bytes count.
qk_bool StartInstant(int port, InstantDip dip, double steps_per_unit, std::initializer_list<int64_t> tail) {
    return Guarded([&] {
        dip.Time1 *= steps_per_unit;
        dip.Time2 *= steps_per_unit;
        Bytes low_bytes;
        for (const int64_t value : tail) low_bytes += Byte(ToByte(value));
        SourceCall call;
        return call.Open(port) && StartInstantDip(call, dip, low_bytes);
    });
}

double RememberedLimit(double limit) { return RoundsToZero(limit, 10000) ? kNoAmplifierLimit : limit; }

}  // namespace

void Set_VoltPara(double t1, double t2, double t3, double t4, double level, int32_t count) {
    Guarded([&] {
        Output().OutputParams.WaveType = kDipWave;
        VFallParams() = {{t1, t2, t3, t4}, level, count};
    });
}

qk_bool VFall_Start(double t1, double t2, double t3, double t4, double level, int32_t count, int32_t option2,
                    int32_t option1, uint8_t port) {
    return StartSequence(port, {{t1, t2, t3, t4}, level, count}, option1, option2, {});
}

qk_bool VFall_Start2020(double t1, double t2, double t3, double t4, double level, double level2,
                        int32_t count, int32_t option2, int32_t option1, uint8_t port) {
    return StartSequence(port, {{t1, t2, t3, t4}, level, count}, option1, option2, {level2}, kDipWave);
}

qk_bool EnVFall_Start(double t1, double t2, double t3, double t4, double level, double level2, double level3,
                      double level4, int32_t count, int32_t option2, int32_t option1, uint8_t port) {
    return StartSequence(port, {{t1, t2, t3, t4}, level, count}, option1, option2, {level2, level3, level4});
}

int32_t VFall_Times(int32_t which, uint8_t port) {
    return Guarded(
        [&] { return OpenSourcePort(port) ? ReadDipTimes(SourceHandle(), which).value_or(0) : 0; });
}

qk_bool VFall_Instant_Start(double time1, double time2, double value1, double value2, int32_t n,
                            uint8_t port) {
    return StartInstant(port, {time1, time2, value1, value2, n}, kStepsPerSecond, {});
}

qk_bool VFall_Instant_Start_Enhance(double time1, double time2, double value1, double value2, int32_t n,
                                    int32_t e, int32_t f, uint8_t port) {
    return StartInstant(port, {time1, time2, value1, value2, n}, kStepsPerSecond, {e, f});
}

qk_bool VFall_Instant_Start_Enhance1(double time1, double time2, double value1, double value2, int32_t n,
                                     int32_t e, int32_t f, int32_t g, uint8_t port) {
    return StartInstant(port, {time1, time2, value1, value2, n}, kStepsPerSecond, {e, int64_t{g} * 16 + f});
}

qk_bool VFall_Instant_Start_Enhance2(double cycles1, double cycles2, double value1, double value2, int32_t n,
                                     int32_t e, int32_t f, int32_t g, uint8_t port) {
    return StartInstant(port, {cycles1, cycles2, value1, value2, n}, kStepsPerCycle,
                        {e, int64_t{g} * 16 + f});
}

qk_bool VBreakOff(uint8_t port) {
    return Guarded([&] { return OpenSourcePort(port) && VBreak_SendParams(SourceHandle()); });
}

qk_bool VBreakStop(uint8_t port) {
    return Guarded([&] { return OpenSourcePort(port) && VBreak_StopCmd(SourceHandle()); });
}

int32_t VBreak_Read(uint8_t port) {
    return Guarded(-1,
                   [&] { return OpenSourcePort(port) ? VBreak_ReadReg(SourceHandle()).value_or(-1) : 0; });
}

qk_bool Set_Pow_Amplifier_MaxU(double volts, uint8_t port) {
    return Guarded([&] {
        if (!OpenSourcePort(port) || !SetAmplifierMaxU(volts)) return false;
        Output().AmpMaxU = RememberedLimit(volts);
        SourceControl().OwnLimitU = false;
        return true;
    });
}

qk_bool Set_Pow_Amplifier_MaxI(double amperes, uint8_t port) {
    return Guarded([&] {
        if (!OpenSourcePort(port) || !SetAmplifierMaxI(amperes, {3, 0.2})) return false;
        Output().AmpMaxI = RememberedLimit(amperes);
        SourceControl().OwnLimitI = false;
        return true;
    });
}
