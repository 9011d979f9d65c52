#include "source/waves/dynamic_load.h"

#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/registers.h"
#include "stdmeter/families/a3/qk8622b.h"

namespace qkcom {
namespace {

constexpr int kPatternRegister = 0x0200;

LoadPattern& DynamicLoadParams() { return LibraryState<LoadPattern>(); }

std::optional<Bytes> PatternPayload(LoadPattern pattern) {
    return PayloadOf([&] { return Word(pattern.A) + Word(pattern.B); });
}

}  // namespace

void SelectDynamicLoad(LoadPattern pattern) {
    DynamicLoadParams() = pattern;
    Output().OutputParams.WaveType = kDynamicLoadWave;
}

bool Source_SendDynamicLoad(const SourceCall& call) {
    if (WaveType() != kDynamicLoadWave) return false;
    const std::optional<Bytes> payload = PatternPayload(DynamicLoadParams());
    return payload && call.Write(kPatternRegister, *payload);
}

bool SwitchToDynamicLoad(const SourceCall& call, const PortHandle& meter, LoadPattern pattern) {
    if (!PatternPayload(pattern)) return false;
    Output().OutputParams.WaveType = kSineWave;
    Source_SetOutput(call, Output().OutputParams);
    Delay(1);

    SelectDynamicLoad(pattern);
    SetWaveKind_QK8622B(meter, WaveKind::Sine);
    Delay(2);

    const bool sent = Source_SendDynamicLoad(call);
    Source_SetOutput(call, Output().OutputParams);
    Delay(2);
    return sent;
}

}  // namespace qkcom
