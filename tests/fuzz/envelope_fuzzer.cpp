// The envelope: any bytes as one, any bytes through one, and damaged ones in the key exchange and after it.
#include "foundation/links/modbus/envelope.h"
#include "foundation/state/config.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/sweep/arguments.h"

using namespace qkcom;

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector functions{
        &sweep::ExportNamed("EnterEncryptMode"), &sweep::ExportNamed("Power_Off"),
        &sweep::ExportNamed("ReadAlarmState"), &sweep::ExportNamed("ReadSourceVersion")};
    FuzzedDataProvider input{data, size};
    // One bit picks between two checks: an export against a source that speaks in envelopes, or
    // the two envelope functions alone.
    if (input.ConsumeBool()) {
        fuzz::CallWithFuzzedReplies(input, functions, sweep::kUsualModel, true);
        return 0;
    }

    const sweep::FullBench bench{sweep::kUsualModel};
    Config().EnvelopeDefaultKey = input.ConsumeRandomLengthString(16);
    const Bytes bytes = input.ConsumeRemainingBytesAsString();
    // The result does not matter here; decoding any bytes just has to return.
    DecodeB2Frame(EnvelopeType::Registers, bytes);
    // No envelope is no failure, but one that is built must open to the same bytes under the same
    // key.
    if (const auto envelope = BuildB2Frame(EnvelopeType::Registers, bytes)) {
        fuzz::Require(DecodeB2Frame(EnvelopeType::Registers, *envelope) == bytes,
                      "the envelope changed its content");
    }
    return 0;
}
