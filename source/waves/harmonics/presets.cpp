#include "source/waves/harmonics/presets.h"

#include <algorithm>

#include "foundation/files/debug_log.h"
#include "foundation/state/wave_types.h"
#include "source/waves/harmonics/harmonic_table.h"

namespace qkcom {
namespace {

// Order, angle, content.
constexpr Harmonic kSquareU[] = {{3, 180, 3.8}, {5, 180, 2.4}, {7, 180, 1.7}, {11, 180, 1.1}, {13, 180, 0.8}};
constexpr Harmonic kSquareI[] = {{3, 0, 30}, {5, 0, 18}, {7, 0, 14}, {11, 0, 9}, {13, 0, 5}};
constexpr Harmonic kPeakedU[] = {{3, 0, 3.8}, {5, 180, 2.4}, {7, 0, 1.7}, {11, 0, 1.1}, {13, 180, 0.8}};
constexpr Harmonic kPeakedI[] = {{3, 180, 30}, {5, 0, 18}, {7, 180, 14}, {11, 180, 9}, {13, 0, 5}};
constexpr Harmonic kPulsedU[] = {{3, 0, 3.8},    {5, 180, 2.4}, {7, 0, 1.7},    {9, 180, 1.5}, {11, 0, 1.1},
                                 {13, 180, 0.8}, {15, 0, 0.6},  {17, 180, 0.4}, {19, 0, 0.3}};
constexpr Harmonic kPulsedI[] = {{3, 180, 80}, {5, 0, 60},   {7, 180, 40}, {9, 0, 22},    {11, 180, 12},
                                 {13, 0, 5},   {15, 180, 2}, {17, 0, 1},   {19, 180, 0.5}};
constexpr Harmonic kManyCrossingsU[] = {{5, 155, 20}, {7, 155, 25}};
constexpr Harmonic kManyCrossingsI[] = {{2, 90, 5}, {3, 200, 18}, {4, 110, 10}, {5, 130, 66}, {7, 50, 50}};
constexpr Harmonic kHalfWaveI[] = {{2, 270, 42.44}, {4, 270, 8.48},  {6, 270, 3.64},
                                   {8, 270, 2.02},  {10, 270, 1.28}, {12, 270, 0.9},
                                   {14, 270, 0.66}, {16, 270, 0.5},  {18, 270, 0.4}};

struct Preset {
    int wave_type;
    std::span<const Harmonic> voltage, current;
};

constexpr Preset kPresets[] = {
    {6, kSquareU, kSquareI},
    {7, kPeakedU, kPeakedI},
    {kHostHarmonicsWave, {}, {}},
    {10, {}, kManyCrossingsI},
    {kPulsedWave, kPulsedU, kPulsedI},
    {12, kManyCrossingsU, {}},
    {20, {}, kHalfWaveI},
    {21, {}, kSquareI},
    {22, {}, kPeakedI},
    {23, {}, kPulsedI},
};

void ClearTable() {
    Output().HarmTable = {};
    Output().HarmCount = {};
}

void Load(const Preset& preset) {
    ClearTable();
    ForEachChannelPair([&](HarmChannel voltage, HarmChannel current) {
        HarmTable_Fill(voltage, preset.voltage);
        HarmTable_Fill(current, preset.current);
    });
}

// A source that does not raise its harmonics on command keeps adding them until it gets a block of zeros,
// which is what the download sends once an output has reset the wave type. A source with harmonics per phase
// has no such block and gets its content again.
void DropHarmonics(int wave_type) {
    const int voltages = Output().HarmCount[kHarmU];
    const int currents = Output().HarmCount[kHarmI];
    DebugLogAt(2, "InitHarmSetting_wavetype_HarmOutputType_harmUnum_harmInum",
               Cat(wave_type, ',', SourceLink().HarmOutputType, ',', voltages, ',', currents));
    if (wave_type == kSineWave && SourceLink().HarmOutputType == 0 && HarmTable_Counted()) {
        if (Source_SendHarmonics(SourceCall{})) {
            DebugLog("InitHarmSettingOK", "xiebo_output_OK");
        } else {
            DebugLog("InitHarmSettingErr", "xiebo_output_error");
        }
    }
    ClearTable();
}

}  // namespace

void SelectWave(int wave_type) {
    const auto preset = std::ranges::find(kPresets, wave_type, &Preset::wave_type);
    if (preset != std::end(kPresets)) {
        Load(*preset);
    } else if (wave_type == kSingleHarmonicsWave) {
        HarmTable_FillFromSetPoint();
    } else {
        DropHarmonics(wave_type);
    }
    Output().OutputParams.WaveType = wave_type;
}

}  // namespace qkcom
