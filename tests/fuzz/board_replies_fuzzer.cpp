// Replies of the error units, the boards and the peripherals, and of the source to single commands.
#include "tests/fuzz/fuzz_support.h"
#include "tests/sweep/arguments.h"

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto functions = fuzz::ExportsThat([](const sweep::Export& function) {
        return function.UsesALine() && !function.Takes("model") && !function.Takes("frequency");
    });
    FuzzedDataProvider input{data, size};
    fuzz::CallWithFuzzedReplies(input, functions, sweep::kUsualModel);
    return 0;
}
