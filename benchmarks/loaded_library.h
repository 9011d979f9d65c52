// The library's code on the simulated platform, with its files in a new folder of the working directory.
#pragma once

#include <filesystem>

#include "benchmarks/measure.h"
#include "platform/platform.h"
#include "tests/sim/platform.h"

namespace benchmarks {

class LoadedLibrary {
public:
    LoadedLibrary() {
        Require(std::filesystem::create_directory(folder), "making a folder for the library");
        sim::ResetMachine(folder);
        qkcom::LibraryEntry(qkcom::Reason::Attach);
    }
    ~LoadedLibrary() {
        qkcom::LibraryEntry(qkcom::Reason::Detach);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const std::filesystem::path folder = std::filesystem::absolute("simulated-library");
};

}  // namespace benchmarks
