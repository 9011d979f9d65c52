// An INI file, read whole. Names compare without regard to case, and whatever else the file holds (comments,
// other keys and sections) survives a change. A file in UTF-16 is read as text and written back in UTF-16,
// its names and values being UTF-8 here; any other file is taken byte for byte.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files/file_encoding.h"

namespace qkcom {

// The whole content of a file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

class IniFile {
public:
    // A missing file is an empty one.
    explicit IniFile(std::filesystem::path path);

    std::string Read(std::string_view section, std::string_view key, std::string_view fallback = {}) const;

    // A new key goes to the end of its section, a new section to the end of the file.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // Replaces the file in one step, so that a crash or a full disk leaves the old one. False when it cannot
    // be written, or was there and could not be read, or is UTF-16 and was given a text that is no UTF-8.
    bool Save();

private:
    struct Place;
    Place Find(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::optional<std::string> stored_;  // decoded
    FileEncoding encoding_ = FileEncoding::AsIs;
    std::string text_;  // every line ends in CR LF
};

// How a change waits while another program changes the same file. Where the caller holds a lock of its own,
// or a call that re-enters would see a stale value replace its own, the wait must hold the messages back.
enum class WhileWaiting { PumpMessages, HoldMessages };

// Reads the file, lets `change` edit it and replaces the file, as one step that waits for the same step of
// any other program on that file, and for which they wait. Should another program hold the file for more than
// a few seconds, `change` edits the file as it stands and nothing is replaced. False when nothing was.
bool ChangeIniFile(const std::filesystem::path& path, const std::function<void(IniFile&)>& change,
                   WhileWaiting waiting = WhileWaiting::PumpMessages);

}  // namespace qkcom
