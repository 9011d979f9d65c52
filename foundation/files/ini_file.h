// An INI file, read whole. Names compare without regard to case, and whatever else the file holds (comments,
// other keys and sections) survives a change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
    // be written, or was there and could not be read.
    bool Save();

private:
    struct Place;
    Place Find(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::optional<std::string> stored_;
    std::string text_;  // every line ends in CR LF
};

}  // namespace qkcom
