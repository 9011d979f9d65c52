// Any content in the configuration file: the library loads, and the file still takes and keeps a value.
#include "foundation/files/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace qkcom;

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content = FuzzedDataProvider{data, size}.ConsumeRemainingBytesAsString();
    sweep::FullBench bench{""};
    bench.Reload(content);

    bench.PutFile("any.ini", content);
    IniFile file{bench.Path("any.ini")};
    const std::string neighbour = file.Read("a", "c");
    file.Write("a", "b", "value");
    fuzz::Require(file.Save(), "the file is not saved");

    const IniFile saved{bench.Path("any.ini")};
    fuzz::Require(saved.Read("A", "B") == "value", "the value is lost");
    fuzz::Require(saved.Read("a", "c") == neighbour, "another value has changed");
    return 0;
}
