// The library keeps its files beside itself. Nothing is cached: each call here opens its file anew.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/files/ini_file.h"
#include "foundation/state/library_state.h"
#include "platform/platform.h"

namespace qkcom {

struct LibraryIdentity {
    std::filesystem::path DllFileName;
    platform::LocalTime DllBuildTime;
};

inline LibraryIdentity& Identity() { return LibraryState<LibraryIdentity>(); }

// The full path of "folder/name" beside the library. Creates the folder when it is missing.
std::filesystem::path FileBesideLibrary(std::string_view relative_path);

std::string ReadIniString(std::string_view relative_path, std::string_view section, std::string_view key,
                          std::string_view fallback);
// One step that another program writing the same file waits for, as ChangeIniFile.
void WriteIniString(std::string_view relative_path, std::string_view section, std::string_view key,
                    std::string_view value, WhileWaiting waiting = WhileWaiting::PumpMessages);

// ParaState.ini, through which other programs on the bench's PC watch its state.
void WriteParaState(std::string_view section, std::string_view key, std::string_view value);

}  // namespace qkcom
