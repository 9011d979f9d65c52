#include "foundation/files/settings_files.h"

#include "foundation/files/ini_file.h"
#include "foundation/state/config.h"

namespace qkcom {

std::filesystem::path FileBesideLibrary(std::string_view relative_path) {
    std::filesystem::path file = Identity().DllFileName.parent_path() / relative_path;
    file.make_preferred();
    std::error_code read_only;
    std::filesystem::create_directory(file.parent_path(), read_only);
    return file;
}

std::string ReadIniString(std::string_view relative_path, std::string_view section, std::string_view key,
                          std::string_view fallback) {
    return IniFile{FileBesideLibrary(relative_path)}.Read(section, key, fallback);
}

void WriteIniString(std::string_view relative_path, std::string_view section, std::string_view key,
                    std::string_view value, WhileWaiting waiting) {
    ChangeIniFile(
        FileBesideLibrary(relative_path), [&](IniFile& file) { file.Write(section, key, value); }, waiting);
}

// The lamp's state is mirrored from within its own steps: a call that re-entered there would have its newer
// state replaced by this one.
void WriteParaState(std::string_view section, std::string_view key, std::string_view value) {
    const std::scoped_lock lock{ConfigLock()};
    WriteIniString("ParaState.ini", section, key, value, WhileWaiting::HoldMessages);
}

}  // namespace qkcom
