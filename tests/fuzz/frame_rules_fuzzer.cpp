// Any bytes before each frame rule. A rule never throws, and only ever cuts the text.
#include "foundation/serial/frame_rules.h"
#include "foundation/text/bytes.h"
#include "tests/fuzz/fuzz_support.h"

using namespace qkcom;

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sweep::FullBench bench{""};
    FuzzedDataProvider input{data, size};
    const auto rule =
        static_cast<FrameRule>(input.PickValueInArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 101, 102, 103}));
    const std::string received = ToHex(input.ConsumeRemainingBytesAsString());

    std::string frame = received;
    IsProtocolFrame(frame, rule);
    fuzz::Require(received.find(frame) != std::string::npos, "a frame that was not received");
    return 0;
}
