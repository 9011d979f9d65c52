/*
 * Chooses the download or command that the present wave type calls for, and gives the outcome back
 * as a bool. PrepareWave goes through three steps in order: the download, the test for a stop,
 * then the word to the meters. PrepareWave_New has no such chain and takes one branch by wave type
 * and meter model. The wave type is read anew from shared state at each step, so it must not
 * change during a call.
 */
#include "source/adjust/wave_preparation.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/adjust/revise_steps.h"
#include "source/error_texts.h"
#include "source/sequence/range_steps.h"
#include "source/waves/dynamic_load.h"
#include "source/waves/harmonics/harmonic_table.h"
#include "source/waves/synthesis/synth_wave.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr double kMeterSwitchSeconds = 0.2;

bool SendSynthWave(const SourceCall& call, const OutputRequest& load) {
    return Source_SendSynthWave(call, load.Iabc, load.PF, load.PhaseSeq);
}

// The text is set only after a failed download.
bool HarmonicsTaken(bool downloaded) {
    if (!downloaded) DebugLog("xiebo_output_err", "");
    return downloaded || FailWith(error_text::kHarmonicsFailed);
}

// A source that raises harmonics on command is given the table for the wave type that names it. One that does
// not is given it before every output that is no sine, as long as the table holds anything.
bool TableDue() {
    if (SourceLink().HarmOutputType != 0) return WaveType() == kHostHarmonicsWave;
    return HarmTable_Counted();
}

bool DownloadWave(const SourceCall& call, const OutputRequest& load) {
    switch (WaveType()) {
        case kSineWave: return true;
        case kSynthesisedWave: return HarmonicsTaken(SendSynthWave(call, load));
        case kDynamicLoadWave:
            return Source_SendDynamicLoad(call) || FailWith(error_text::kDynamicLoadFailed);
        // With no table due this is true without a download, so the output goes ahead.
        default: return !TableDue() || HarmonicsTaken(Source_SendHarmonics(call));
    }
}

}  // namespace

bool PrepareWave(const SourceCall& call, const OutputRequest& load) {
    const bool downloaded = DownloadWave(call, load);
    // After a good download any stop ends the preparation. After a failed one only SwitchedOff
    // does, so that otherwise the text DownloadWave has set is kept.
    if (downloaded ? call.Stopped() : call.SwitchedOff()) return FailWith(error_text::kInterrupted);
    if (downloaded) AnnounceWaveToMeters();
    return downloaded;
}

bool PrepareWave_New(const SourceCall& call, const OutputRequest& load) {
    if (WaveType() == kSynthesisedWave) return SendSynthWave(call, load);
    return Meter().StdMeterModel != "QK8622B" || PrepareWaveForQK8622B(call);
}

bool PrepareWaveForQK8622B(const SourceCall& call) {
    if (WaveType() == kHostHarmonicsWave) return Source_SendHarmonics(call);
    if (WaveType() == kDynamicLoadWave) return Source_SendDynamicLoad(call);
    // This goes by the numeric order of the wave types: one numbered up to kDipWave sends nothing
    // and succeeds.
    if (WaveType() > kDipWave) {
        SetWaveKind_QK8622B(MainMeterHandle(), WaveKind::Distorted);
        Delay(kMeterSwitchSeconds);
    }
    return true;
}

void AnnounceWaveToMeters() {
    if (Meter().StdMeterModel != "QK8622B" || WaveType() < 0) return;
    // A synthesised wave falls among the distorted ones.
    const bool sine = IsOneOf(WaveType(), kSineWave, kDipWave, kDynamicLoadWave);
    for (const int slot : kMeterSlots) {
        if (const TSerialPort* meter = OpenMeter(slot)) {
            SetWaveKind_QK8622B(HandleOf(meter), sine ? WaveKind::Sine : WaveKind::Distorted);
        }
    }
    // One wait after the loop serves every slot that was told.
    Delay(kMeterSwitchSeconds);
}

}  // namespace qkcom
