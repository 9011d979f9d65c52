#include "source/waves/dips.h"

#include <algorithm>

#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/registers.h"

namespace qkcom {
namespace {

constexpr int kSetUpRegister = 0x0122;
constexpr int kSetUpTimesRegister = 0x012A;
constexpr int kSequenceRegister = 0x0130;
constexpr int kSequenceTimesRegister = 0x0140;
constexpr int kInstantRegister = 0x0204;

constexpr int kBoardSlave = 0xB2;
constexpr int kBoardStartRegister = 0x0010;
constexpr int kBoardCountRegister = 0x0014;
constexpr int kBoardStopRegister = 0x0030;

constexpr double kFourDigits = 9999;
constexpr double kTwoDays = 17'280'000;  // hundredths of a second
constexpr double kHighestLaterLevel = 60000;

std::int64_t Capped(double value, double cap) { return Round(std::min(Finite(value), cap)); }

Bytes CountAndLevel(const DipSequence& sequence) {
    return Word(Capped(sequence.Count, kFourDigits)) + Word(Round(sequence.Level * 100));
}

Bytes SetUpFields(const DipSequence& sequence) {
    Bytes data;
    for (const double time : sequence.Times) data += Word(Capped(time * 10, kFourDigits));
    return data + CountAndLevel(sequence);
}

Bytes SequenceFields(const DipSequence& sequence, const DipOptions& options) {
    Bytes data;
    for (const double time : sequence.Times) data += DWord(Capped(time * 100, kTwoDays));
    data += CountAndLevel(sequence) + Word(options.Option1) + Word(options.Option2);
    for (std::size_t n = 0; n < options.MoreLevels.size(); ++n) {
        const double level = options.MoreLevels[n] * 100;
        data += Word(n == 0 ? Round(level) : Capped(level, kHighestLaterLevel));
    }
    return data;
}

Bytes InstantFields(const InstantDip& dip) {
    Bytes data;
    for (const double value : {dip.Time2, dip.Time1, dip.Value1 * 100, 1.0 * dip.N, dip.Value2 * 100}) {
        data += Word(Capped(value, 0xFFFF));
    }
    return data;
}

Bytes BoardFields(const DipSequence& sequence) {
    return Word(Capped(sequence.Times[1] * 100, kFourDigits)) +
           Word(Capped(sequence.Times[3] * 100, kFourDigits)) + Word(Capped(sequence.Count, kFourDigits));
}

// A meter that shares the line may have left it at another speed.
bool WriteSource(const SourceCall& call, int first_register, ByteView data) {
    SetBaudRate(call.Port(), 9600);
    return call.Write(first_register, data);
}

bool WriteBoard(const PortHandle& line, int first_register, ByteView data) {
    SetBaudRate(line, 9600);
    return MWriteMultiRetry(line, kBoardSlave, first_register, data, kSourceTries);
}

}  // namespace

bool Source_SendVoltDip(const SourceCall& call) {
    const std::optional<Bytes> payload = PayloadOf([] { return SetUpFields(VFallParams()); });
    return payload && WriteSource(call, kSetUpRegister, *payload);
}

bool StartDipSequence(const SourceCall& call, const DipSequence& sequence, const DipOptions& options,
                      std::optional<int> wave_type) {
    const std::optional<Bytes> payload = PayloadOf([&] { return SequenceFields(sequence, options); });
    if (!payload) return false;
    VFallParams() = sequence;
    const bool started = WriteSource(call, kSequenceRegister, *payload);
    if (wave_type) Output().OutputParams.WaveType = *wave_type;
    return started;
}

bool StartInstantDip(const SourceCall& call, const InstantDip& dip, const Bytes& tail) {
    const std::optional<Bytes> payload = PayloadOf([&] { return InstantFields(dip) + tail; });
    if (!payload) return false;
    const bool started = WriteSource(call, kInstantRegister, *payload);
    Output().OutputParams.WaveType = kInstantDipWave;
    return started;
}

std::optional<int> ReadDipTimes(const PortHandle& source, int which) {
    const auto reply =
        MRead(source, kSourceSlave, which == 0 ? kSetUpTimesRegister : kSequenceTimesRegister, 1);
    return reply ? std::optional{WordAt(*reply, 0)} : std::nullopt;
}

bool VBreak_SendParams(const PortHandle& line) {
    const std::optional<Bytes> payload = PayloadOf([] { return BoardFields(VFallParams()); });
    if (!payload) return false;
    Output().OutputParams.WaveType = kSineWave;
    return WriteBoard(line, kBoardStartRegister, *payload);
}

bool VBreak_StopCmd(const PortHandle& line) { return WriteBoard(line, kBoardStopRegister, Word(1)); }

std::optional<int> VBreak_ReadReg(const PortHandle& line) {
    return TryTextToInt(ReadRegsHex_Slave(line, kBoardSlave, kBoardCountRegister, 1));
}

}  // namespace qkcom
