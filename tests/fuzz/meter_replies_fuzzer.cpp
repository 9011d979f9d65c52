// Replies to the readers and range setters of every family of standard meters, also during an output.
#include "tests/fuzz/fuzz_support.h"
#include "tests/sweep/arguments.h"

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto functions = fuzz::ExportsThat([](const sweep::Export& function) {
        const bool further_output = function.Takes("frequency") && function.name != "Adjust_UI";
        return function.UsesALine() && function.Takes("model") && !further_output;
    });
    FuzzedDataProvider input{data, size};
    fuzz::CallWithFuzzedReplies(input, functions, input.PickValueInArray(sweep::kModels));
    return 0;
}
