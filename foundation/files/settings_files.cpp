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
                    std::string_view value) {
    IniFile file{FileBesideLibrary(relative_path)};
    file.Write(section, key, value);
    file.Save();
}

void WriteParaState(std::string_view section, std::string_view key, std::string_view value) {
    const std::scoped_lock lock{ConfigLock()};
    WriteIniString("ParaState.ini", section, key, value);
}

}  // namespace qkcom
