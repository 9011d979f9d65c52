// Any content in the configuration file: the library loads, and the file still takes and keeps a value,
// unless it claims to be UTF-16 and is none, when it stays as it was.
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
    if (!file.Save()) {
        const bool claims_utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
        fuzz::Require(claims_utf16, "the file is not saved");
        fuzz::Require(ReadWholeFile(bench.Path("any.ini")) == content, "an unreadable file has changed");
        return 0;
    }

    const IniFile saved{bench.Path("any.ini")};
    fuzz::Require(saved.Read("A", "B") == "value", "the value is lost");
    fuzz::Require(saved.Read("a", "c") == neighbour, "another value has changed");
    return 0;
}
