// Any reply before the decoder of every family of standard meters, as it is and as hex text.
#include "foundation/text/bytes.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/result_list.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/sweep/arguments.h"

using namespace qkcom;

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sweep::FullBench bench{""};
    FuzzedDataProvider input{data, size};
    StdMeter_SetupModel(input.PickValueInArray(sweep::kModels));
    Decoder* const decoder = DriverFor(Meter().StdMeterModel, kMainRoute).decode;

    const Bytes reply = input.ConsumeRemainingBytesAsString();
    DecodeReply(decoder, reply);
    DecodeReply(decoder, ToHex(reply));
    return 0;
}
