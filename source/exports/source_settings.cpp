// The exports that set an option of the next output, or reach a single register of the source.
#include "qkcom/source/source_settings.h"

#include "foundation/exports/boundary.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "source/registers.h"

using namespace qkcom;

namespace {

constexpr int kDipCounterRegister = 0x0402;

// Logs both outcomes under the caller's tag. The caller must still act on the result.
bool OpenAndLog(std::string_view tag, int port) {
    const bool opened = OpenSourcePort(port);
    DebugLog(tag, opened ? "OK" : "error");
    return opened;
}

}  // namespace

// Sends nothing. The value waits in the shared set-point for the next write, and GiveUpOutput
// replaces it with the sine wave.
void Set_WaveType(int32_t wave_type) {
    Guarded([&] { Output().OutputParams.WaveType = wave_type; });
}

// Not checked here. The set-point carries hundredths of a hertz, 49.5 as 1356h. A value that does
// not fit makes Source_SetOutput return false, except for a zero output, which then goes out with
// 50 Hz.
void Set_Frequancy(double frequency) {
    Guarded([&] { Output().OutputParams.Freq = frequency; });
}

void Set_OutPutMode(qk_bool line_voltages) {
    Guarded([&] { SourceControl().OutPutMode = line_voltages != 0; });
}

void Set_DoubleVRang(int32_t flag) {
    Guarded([&] { Options().DoubleVRang = LowByteIsSet(flag); });
}

void Set_DoubleARang(int32_t flag) {
    Guarded([&] { Options().DoubleARang = LowByteIsSet(flag); });
}

void Set_DoubleARangBL(int32_t factor) {
    Guarded([&] { Options().DoubleARangBL = factor; });
}

void SetForceFloatReviseMode(int32_t mode) {
    Guarded([&] { SourceControl().ForceFloatReviseMode = mode; });
}

void SetSoftwareReviseMode(qk_bool enable) {
    Guarded([&] {
        DebugLog("SetSoftwareReviseMode", Cat(enable != 0));
        Options().SoftReviseEnabled = enable != 0;
    });
}

void SetHarmReviseEnable(qk_bool enable) {
    Guarded([&] { Config().IfHarmRevise = enable != 0; });
}

qk_bool Mini_Adjust(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t port) {
    return Guarded([&] {
        SourceCall call;
        // The bytes go out in the order b0 to b3, and only when the port has opened.
        return call.Open(port) && Source_MiniAdjust(call, Byte(b0) + Byte(b1) + Byte(b2) + Byte(b3));
    });
}

// -2 means that the port did not open, -1 that the register could not be read. A count is an
// unsigned word, so it cannot be mistaken for either.
int32_t ReadVFallTimes(uint8_t port) {
    return Guarded(int32_t{-1}, [&] {
        if (!OpenSourcePort(port)) return -2;
        const std::optional<Bytes> count = MRead(SourceHandle(), kSourceSlave, kDipCounterRegister, 1);
        if (!count) DebugLog("ReadVFallTimesERR", kRecvBad);
        return count ? WordAt(*count, 0) : -1;
    });
}

qk_bool ReadSourceVersion(char** version, uint8_t port) {
    return Guarded([&] {
        const TextOut out{version};
        if (!OpenAndLog("ReadSourceVersion_OpenPort", port)) return false;
        const std::string hex = ReadRegsHex_Plain(SourceHandle(), kSourceVersionRegister, 1);
        const bool read = !IsRecvBad(hex);
        // A failed read hands out an empty text, so the host never sees "RECV_BAD" here.
        out.Set(read ? hex : "");
        DebugLog("ReadSourceVersion_RECVData", read ? hex : "BAD");
        return read;
    });
}

qk_bool SetSourceVersion(const char* version, uint8_t port) {
    return Guarded([&] {
        const std::string hex = Text(version);
        if (!OpenAndLog("SetSourceVersion_OpenPort", port)) return false;
        // One register takes exactly four hex digits. IdentifySource reads "0D0C" as generation 5
        // (0Dh & 7) with encryption (0Dh & 8) and a SourceIMax of 12 * 10 = 120.
        if (hex.size() != 4 || !IsHex(hex)) {
            DebugLog("SetSourceVersion_Err", "VersionInfo=" + hex);
            return false;
        }
        return MWriteMultiRetry_Plain(SourceHandle(), kSourceSlave, kSourceVersionRegister, FromHex(hex),
                                      {1});
    });
}

qk_bool ReadAlarmState(char** state, uint8_t port) {
    return Guarded([&] {
        const TextOut out{state};
        if (!OpenSourcePort(port)) return false;
        // True says only that the port opened. After a failed read the text is "RECV_BAD", which
        // the host has to tell from the four digits of an alarm.
        out.Set(ReadSourceAlarm());
        return true;
    });
}
