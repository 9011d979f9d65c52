// The exports that set or read one library-wide value.
#include "qkcom/options.h"

#include "foundation/exports/boundary.h"
#include "foundation/links/bus/run_state.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"

using namespace qkcom;

namespace {

constexpr int kCurrentTransformerRegister = 0x0080;

double NonZeroOr(double value, double fallback) { return value != 0 ? value : fallback; }

bool IsBracketed(std::string_view interval) {
    return IsOneOf(interval.front(), '(', '[') && IsOneOf(interval.back(), ')', ']');
}

bool StoreCtRules(std::string& stored, const std::string& rules) {
    if (rules.empty()) return false;
    for (std::string rest = rules; !rest.empty();) {
        const std::string item = SplitHead(rest, ',');
        const std::string interval = Contains(item, "=") ? GetSepField(item, '=', 1) : "";
        if (!interval.empty() && !IsBracketed(interval)) return false;
    }
    stored = rules;
    return true;
}

}  // namespace

qk_bool GetDllVersion(char** version) {
    return Guarded([&] { TextOut{version}.Set(platform::LibraryVersion()); });
}

qk_bool GetDeviceLastError(char** text) {
    return Guarded([&] { TextOut{text}.Set(Output().LastError); });
}

void SetDebugMode(int32_t level) {
    Guarded([&] { Config().DebugLevel = level; });
}

qk_bool SetDecimalSeparator(qk_bool /*use_point*/) { return true; }

qk_bool SetCommPortDelay(double wait_after_open, double purge_delay) {
    return Guarded([&] {
        const std::scoped_lock lock{Ports().Lock};  // The port probes read the first.
        Config().Waittime4open = wait_after_open;
        Config().PurgeCommDelay = purge_delay;
    });
}

qk_bool SourceTestStop() {
    return Guarded([] { Output().OutputState = RunFlag::StopRequested; });
}

int32_t GetSignalWaveType() {
    return Guarded([] {
        DebugLog("GetWaveType", Cat(WaveType()));
        return WaveType();
    });
}

int32_t GetAlarmLedState() {
    return Guarded([] {
        MirrorRunState();
        return static_cast<int32_t>(RunLamp().RunState);
    });
}

qk_bool SetMaxUI(double max_u, double max_i, double max_u2, double max_i2) {
    return Guarded([&] {
        Options().MaxU = max_u;
        Options().MaxI = max_i;
        Options().MaxU2 = NonZeroOr(max_u2, 400);
        Options().MaxI2 = NonZeroOr(max_i2, 250);
    });
}

void Set_ReviseMode(int32_t mode) {
    Guarded([&] { Options().ReviseMode = mode; });
}

void Set_ReviseTime(double seconds) {
    Guarded([&] { Config().ReviseTime = seconds; });
}

void Set_NoRevise(int32_t flag) {
    Guarded([&] { Options().NoRevise = LowByteIsSet(flag); });
}

qk_bool RevisebySoftware(qk_bool enable) {
    return Guarded([&] {
        DebugLog("ReviseBySoftware", Cat(enable != 0));
        Options().SoftReviseEnabled = enable != 0;
    });
}

qk_bool SetHarmReviseMode(int32_t mode) {
    return Guarded([&] { Config().HarmReviseMode = mode; });
}

qk_bool SetRCoilPara(qk_bool enable, int32_t mode, double a, double b, double c) {
    return Guarded([&] {
        HostOptions& options = Options();
        options.RCoilEnable = enable != 0;
        if (!options.RCoilEnable) return;
        options.RCoilParaMode = mode;
        options.RCoilParaA = a;
        options.RCoilParaB = b;
        options.RCoilParaC = c;
    });
}

qk_bool Set_HMC_2011(qk_bool enable, double u_den, double i_den, double i_phase_a, double i_phase_b,
                     double i_phase_c, double u_num, double i_num) {
    return Guarded([&] {
        HostOptions& options = Options();
        options.HmcFlag = enable != 0;
        options.HmcUDen = options.HmcFlag ? NonZeroOr(u_den, 100) : 1;
        options.HmcIDen = options.HmcFlag ? NonZeroOr(i_den, 100) : 1;
        options.HmcIPhaseA = options.HmcFlag ? NonZeroOr(i_phase_a, 1) : 1;
        options.HmcIPhaseB = options.HmcFlag ? NonZeroOr(i_phase_b, 1) : 1;
        options.HmcIPhaseC = options.HmcFlag ? NonZeroOr(i_phase_c, 1) : 1;
        options.HmcUNum = NonZeroOr(u_num, 100);
        options.HmcINum = NonZeroOr(i_num, 500);
    });
}

qk_bool Set_HMC_2016(qk_bool enable, double u_den, double i_den, double i_phase_a, double i_phase_b,
                     double i_phase_c, double u_num, double i_num) {
    return Guarded([&] {
        Options().Hmc2016Flag = enable != 0;
        return Set_HMC_2011(enable, u_den, i_den, i_phase_a, i_phase_b, i_phase_c, u_num, i_num);
    });
}

qk_bool Set_HMC_New(qk_bool enable) {
    return Guarded([&] { Options().HmcNewFlag = enable != 0; });
}

qk_bool Set_HMC_CT1(int32_t value, uint8_t port) {
    return Guarded([&] {
        if (value < 0 || value > 9999 || !OpenSourcePort(port)) return false;
        const Bytes bcd = FromHex(FormatFloat("00000000", value));
        const bool written =
            MWriteMultiRetry(SourceHandle(), kSourceSlave, kCurrentTransformerRegister, bcd, {3, 0.2});
        Options().HmcCT1 = written ? value : 0;
        return written;
    });
}

qk_bool Set_GongFang_CT_Para(const char* rules) {
    return Guarded([&] { return StoreCtRules(Options().GongFangCTPara, Text(rules)); });
}

qk_bool Set_GongFang_CT_Display_Para(const char* rules) {
    return Guarded([&] { return StoreCtRules(Options().GongFangCTDisplayPara, Text(rules)); });
}

uint8_t Set_SameRange(uint8_t value, qk_bool for_voltage) {
    return Guarded([&] {
        (for_voltage != 0 ? Options().SameRangeU : Options().SameRangeI) = value;
        if (for_voltage != 0) Output().AmpMaxU = kNoAmplifierLimit;
        return value;
    });
}

void SetStdMeterOneVoltRange(int32_t flag) {
    Guarded([&] { Options().StdMeterOneVoltRange = LowByteIsSet(flag); });
}

qk_bool SetSPowerCalcMode(int32_t mode) {
    return Guarded([&] { Options().SPowerCalcMode = mode; });
}

void Set_BackRate(int32_t flag) {
    Guarded([&] { Options().BackRate = LowByteIsSet(flag); });
}

double getCTRate() {
    return Guarded([] { return Options().CTRate; });
}

void Set_ErrFmt(int32_t flag) {
    Guarded([&] { Options().ErrFmt = LowByteIsSet(flag); });
}

void SetTerminalVersion(int32_t version) {
    Guarded([&] {
        Options().TerminalVersion = version;
        DebugLog("SetTerminalVersion", Cat(version));
    });
}

double ClockErrToFreqency(double seconds_per_day) {
    return Guarded([&] { return seconds_per_day / 86400 + 1; });
}
