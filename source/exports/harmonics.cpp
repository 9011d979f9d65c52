// The exports that describe the wave of an output.
#include "qkcom/source/harmonics.h"

#include "foundation/exports/boundary.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/value_list.h"
#include "source/adjust/harmonic_output.h"
#include "source/waves/dynamic_load.h"
#include "source/waves/harmonics/harmonic_table.h"
#include "source/waves/harmonics/presets.h"
#include "source/waves/synthesis/synth_wave.h"

using namespace qkcom;

namespace {

constexpr int kTestStateRegister = 0x0234;
constexpr int kHarmStandardRegister = 0x0238;

// 0 names the voltages, 1 the currents and 2 both. The host numbers single phases as the table does. It may
// name them before the source has said whether it takes harmonics per phase, so each harmonic goes into the
// channel for all phases and into that of its own phase, and the download sends the set the source takes.
std::vector<HarmChannel> ChannelsOf(int flag) {
    if (flag == 0) return {kHarmU, kHarmUa, kHarmUb, kHarmUc};
    if (flag == 1) return {kHarmI, kHarmIa, kHarmIb, kHarmIc};
    if (flag == 2) return {kHarmU, kHarmI, kHarmUa, kHarmUb, kHarmUc, kHarmIa, kHarmIb, kHarmIc};
    if (flag < kHarmUa || flag > kHarmIc) return {};
    return {flag < kHarmIa ? kHarmU : kHarmI, static_cast<HarmChannel>(flag)};
}

// "Ang1-30,Ang2-0,Ang3-12.5"
std::string Labelled(std::string_view label, const auto& values) {
    ValueList items;
    for (int number = 1; const double value : values) {
        items.AddText(Cat(label, number++, '-', FormatFloat("0.####", value)));
    }
    return items.Joined();
}

void SetSingleHarmonics(std::string_view tag, const std::array<double, 3>& angles,
                        const std::array<int, 3>& orders, const std::array<double, 3>& voltages,
                        const std::array<double, 3>& currents) {
    Power_Data& point = Output().OutputParams;
    point.WaveType = kSingleHarmonicsWave;
    point.HarmAng = angles;
    point.HarmNum = orders;
    point.HarmVolt = voltages;
    point.HarmCurr = currents;
    DebugLog(tag, Join({Labelled("Ang", angles), Labelled("Num", orders), Labelled("Volt", voltages),
                        Labelled("Curr", currents)}));
    HarmTable_FillFromSetPoint();
}

template <class T>
std::array<T, 3> FirstThree(const T* array, std::int64_t last_index) {
    if (!array || last_index < 2) throw std::invalid_argument("an array of fewer than three harmonics");
    return {array[0], array[1], array[2]};
}

bool WriteHighByte(const PortHandle& source, int register_no, int value) {
    return MWriteMultiHexRetry(source, kSourceSlave, register_no, HexByte(value) + "00", kSourceTries);
}

}  // namespace

void InitHarmonicSetting(int32_t wave_type) {
    Guarded([&] {
        DebugLog("InitHarmonicSetting_wavetype", Cat(wave_type));
        SelectWave(wave_type);
    });
}

void SetHarmValue2019(int32_t channels, int32_t order, double content, double angle) {
    Guarded([&] {
        DebugLog(Cat("SetHarmValue2019_uiflag", channels, "_harmNum", order),
                 Cat("harmvalue:", content, ",harmang", angle));
        const std::vector<HarmChannel> named = ChannelsOf(channels);
        if (named.empty()) DebugLog("SetHarmValue2019", Cat("no such channel:", channels));
        for (const HarmChannel channel : named) HarmTable_SetEntry(channel, {order, angle, content});
        Output().OutputParams.WaveType = kHostHarmonicsWave;
    });
}

void Set_Harmonic_Data(const double* angles, int64_t last_angle, const int32_t* orders, int64_t last_order,
                       const double* voltage_contents, int64_t last_voltage, const double* current_contents,
                       int64_t last_current) {
    Guarded([&] {
        SetSingleHarmonics("Set_Harmonic_Data", FirstThree(angles, last_angle),
                           FirstThree(orders, last_order), FirstThree(voltage_contents, last_voltage),
                           FirstThree(current_contents, last_current));
    });
}

void Set_Harmonic_Data1(int32_t order1, int32_t order2, int32_t order3, double angle1, double angle2,
                        double angle3, double voltage1, double voltage2, double voltage3, double current1,
                        double current2, double current3) {
    Guarded([&] {
        SetSingleHarmonics("Set_Harmonic_Data1", {angle1, angle2, angle3}, {order1, order2, order3},
                           {voltage1, voltage2, voltage3}, {current1, current2, current3});
    });
}

qk_bool HarmOutput(const char* model, uint8_t port) {
    return Guarded([&] { return OutputHarmonics(Text(model), port); });
}

qk_bool SetHarmStandard(int32_t standard, uint8_t port) {
    return Guarded([&] {
        if (OpenSourcePort(port)) return WriteHighByte(SourceHandle(), kHarmStandardRegister, standard);
        DebugLog("SetHarmStandard", Cat("open commport failed:portnum:", port));
        return false;
    });
}

void SetHarmValue(const char* channel, int32_t order, double content, double angle) {
    Guarded([&] {
        AddSynthHarmonic(Text(channel), order, {content, angle});
        Output().OutputParams.WaveType = kSynthesisedWave;
    });
}

void SetDynamicLoad(int32_t a, int32_t b) {
    Guarded([&] {
        DebugLog("SetDynamicLoad", Cat(a, ',', b));
        SelectDynamicLoad({a, b});
    });
}

qk_bool setDynamicLoadAfterSourceRise(int32_t a, int32_t b) {
    return Guarded([&] {
        const SourceCall call;
        const PortHandle meter = MainMeterHandle();
        return call.Port() && meter && SwitchToDynamicLoad(call, meter, {a, b});
    });
}

qk_bool SetDynamicLoadTestState(int32_t state) {
    return Guarded(
        [&] { return SourceHandle() && WriteHighByte(SourceHandle(), kTestStateRegister, state); });
}
