#include "source/waves/synthesis/synth_wave.h"

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/files/debug_log.h"
#include "foundation/files/ini_file.h"
#include "foundation/state/output_state.h"
#include "source/registers.h"

namespace qkcom {
namespace {

constexpr int kFirstBlockRegister = 0x0102;
constexpr std::size_t kBlockSize = 240;
constexpr std::size_t kListSize = 51;

enum Channel { kUa, kUb, kUc, kIa, kIb, kIc, kChannels };
using Offsets = std::array<double, kChannels>;

struct ListedHarmonic {
    std::string channel;
    int order;
    Partial partial;
};

struct SynthState {
    std::vector<ListedHarmonic> HarmList;
};

std::vector<ListedHarmonic>& HarmList() { return LibraryState<SynthState>().HarmList; }

// "U" and "I" name three channels, "U1" to "I3" one; "UI" sets the content of all six, but no angle.
Spectrum SpectrumOf(int channel, const std::vector<ListedHarmonic>& list) {
    const std::string quantity = channel < kIa ? "U" : "I";
    const std::string name = Cat(quantity, channel % 3 + 1);
    Spectrum spectrum;
    spectrum.front().content = 100;
    for (const ListedHarmonic& entry : list) {
        Partial& partial = spectrum.at(entry.order - 1);
        if (IsOneOf(entry.channel, quantity, name)) partial = entry.partial;
        if (entry.channel == "UI") partial.content = entry.partial.content;
    }
    return spectrum;
}

// The host keeps them in a file beside its own program. Ua is the reference and has none.
Offsets AngleCorrections() {
    const IniFile file{platform::HostProgramFile().parent_path() / "qktest.ini"};
    const auto of = [&](std::string_view key) { return TextToFloatDef(file.Read("JIAODUXZ", key), 0); };
    return {0, of("Ub"), of("Uc"), of("Ia"), of("Ib"), of("Ic")};
}

// Where each channel's period starts, in degrees. A phase sequence above 1 reverses only Uc and Ic.
Offsets ChannelOffsets(const std::string& angle_text, const std::string& phi_text, int phase_seq) {
    const double ang_ub = TextToFloatDef(GetCommaField(angle_text, 1), 120);
    const double ang_uc = TextToFloatDef(GetCommaField(angle_text, 2), 240);
    const auto phi = [&](int phase) { return TextToFloatDef(GetCommaField(phi_text, phase + 1), 0); };
    const bool reverse = phase_seq == 1;
    const bool reverse_c = phase_seq != 0;

    Offsets offset = AngleCorrections();
    offset[kIa] += phi(0);
    if (Output().VOutMode) {
        offset[kUc] = reverse_c ? offset[kUc] + 300 - ang_uc : offset[kUc] + ang_uc + 60;
        offset[kIa] += reverse ? -30 : 30;
        offset[kIc] = reverse_c ? offset[kIc] + 330 - (phi(2) + ang_uc) : offset[kIc] + phi(2) + ang_uc + 30;
    } else {
        offset[kUb] += reverse ? ang_uc : ang_ub;
        offset[kUc] += reverse_c ? ang_ub : ang_uc;
        offset[kIb] = reverse ? offset[kIb] + phi(2) + ang_uc : offset[kIb] + phi(1) + ang_ub;
        offset[kIc] = reverse_c ? offset[kIc] + phi(1) + ang_ub : offset[kIc] + phi(2) + ang_uc;
    }
    return offset;
}

// Unlike NormalizeAngle360 it leaves 360 alone and rounds nothing: either would change some samples.
double TowardsOneTurn(double angle) {
    if (angle < 0) return angle + 360;
    const double rest = std::fmod(angle, 360);
    return rest == 0 && angle > 0 ? 360 : rest;
}

Bytes SampleTables(const std::vector<ListedHarmonic>& list, const Offsets& offsets) {
    Bytes tables;
    for (int channel = kUa; channel < kChannels; ++channel) {
        WaveSamples samples{};
        const bool unused = Output().VOutMode && IsOneOf(channel, kUb, kIb);
        if (!unused) samples = SynthesiseWave(SpectrumOf(channel, list), TowardsOneTurn(offsets[channel]));
        tables.append(samples.begin(), samples.end());
    }
    return tables;
}

bool Source_WriteWaveBlock(const SourceCall& call, int block, ByteView samples) {
    SetBaudRate(call.Port(), 9600);
    return call.Write(kFirstBlockRegister + block, samples, {3, 0.2});
}

}  // namespace

void AddSynthHarmonic(std::string channel, int order, Partial partial) {
    if (order < 1 || order > kHighestSynthOrder) {
        DebugLog("SetHarmValue", Cat("no such order:", order));
    } else if (HarmList().size() == kListSize) {
        DebugLog("SetHarmValue", "no place to add data");
    } else {
        HarmList().push_back({std::move(channel), order, partial});
    }
}

bool Source_SendSynthWave(const SourceCall& call, const std::string& angle_text, const std::string& phi_text,
                          int phase_seq) {
    const std::vector<ListedHarmonic> list = std::exchange(HarmList(), {});
    const std::optional<Bytes> tables =
        PayloadOf([&] { return SampleTables(list, ChannelOffsets(angle_text, phi_text, phase_seq)); });
    if (!tables) return false;

    for (int block = 0; block * kBlockSize < tables->size(); ++block) {
        if (!Source_WriteWaveBlock(call, block, tables->substr(block * kBlockSize, kBlockSize))) return false;
        Delay(0.45);
    }
    return true;
}

}  // namespace qkcom
