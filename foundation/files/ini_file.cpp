#include "foundation/files/ini_file.h"

#include <array>
#include <fstream>
#include <utility>

#include "foundation/files/file_encoding.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNone = std::string_view::npos;

// Takes the next line off `text`, without its LF.
std::string_view TakeLine(std::string_view& text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    return line;
}

std::string WithCrLf(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    while (!text.empty()) {
        std::string_view line = TakeLine(text);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.append(line).append(kLineEnd);
    }
    return lines;
}

bool IsComment(std::string_view line) { return line.starts_with(';') || line.starts_with('#'); }

// Windows refuses while another program, a watcher or a virus scanner, has one of the two files open. The
// pause handles no messages, since the caller may hold a lock.
bool Replace(const std::filesystem::path& file, const std::filesystem::path& draft) {
    constexpr double kPatienceSeconds = 0.1;
    for (const Stopwatch waited; waited.Seconds() < kPatienceSeconds; platform::Pause()) {
        std::error_code error;
        std::filesystem::rename(draft, file, error);
        if (!error) return true;
    }
    return false;
}

// Gives up the lock of a change however the change ends.
class ChangeLock {
public:
    ChangeLock(const std::filesystem::path& file, WhileWaiting waiting) {
        // A pass over a table of tens of thousands of points takes a fraction of a second.
        constexpr double kPatienceSeconds = 3;
        std::filesystem::path name = file;
        name += ".lock";
        lock_ = platform::TryLockFile(name);
        for (const Stopwatch waited; lock_.busy && waited.Seconds() < kPatienceSeconds;) {
            waiting == WhileWaiting::PumpMessages ? PumpMessagesOnce() : platform::Pause();
            lock_ = platform::TryLockFile(name);
        }
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    ~ChangeLock() {
        if (lock_.handle != 0) platform::UnlockFile(lock_.handle);
    }

    bool Busy() const { return lock_.busy; }

private:
    platform::FileLock lock_;
};

}  // namespace

// A folder where no lock can be made lets the change go ahead, as a folder without locks would.
bool ChangeIniFile(const std::filesystem::path& path, const std::function<void(IniFile&)>& change,
                   WhileWaiting waiting) {
    const ChangeLock lock{path, waiting};
    IniFile file{path};
    change(file);
    return !lock.Busy() && file.Save();
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file{path, std::ios::binary};
    std::string content;
    for (std::array<char, 16384> block; file;) {
        file.read(block.data(), block.size());
        content.append(block.data(), static_cast<std::size_t>(file.gcount()));
    }
    if (!file.eof() || file.bad()) return std::nullopt;
    return content;
}

struct IniFile::Place {
    std::optional<std::string_view> value;   // from the "=" to the end of the key's line
    std::optional<std::size_t> section_end;  // behind the section's last key
};

// Only a file that is known to be missing counts as empty: Save would put defaults in place of any other,
// and so it would in place of one that claims to be UTF-16 and is none.
IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    const std::optional<std::string> bytes = ReadWholeFile(path_);
    std::error_code error;
    if (!bytes && !std::filesystem::exists(path_, error) && !error) stored_ = "";
    if (std::optional<DecodedText> decoded = bytes ? DecodeFile(*bytes) : std::nullopt) {
        stored_ = std::move(decoded->text);
        encoding_ = decoded->encoding;
    }
    if (stored_) text_ = WithCrLf(*stored_);
}

IniFile::Place IniFile::Find(std::string_view section, std::string_view key) const {
    Place place;
    std::string_view rest = text_;
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    for (bool inside = false; !rest.empty() && !place.value;) {
        const std::string_view whole_line = TakeLine(rest);
        const std::string_view line = Trim(whole_line);
        if (line.empty() || IsComment(line)) continue;
        if (const std::size_t close = line.starts_with('[') ? line.find(']') : kNone; close != kNone) {
            inside = EqualsIgnoringCase(Trim(line.substr(1, close - 1)), section);
        } else if (const std::size_t equals = inside ? whole_line.find('=') : kNone; equals != kNone) {
            const bool found = EqualsIgnoringCase(Trim(whole_line.substr(0, equals)), key);
            if (found) place.value = whole_line.substr(equals + 1, whole_line.size() - equals - 2);
        }
        if (inside) place.section_end = text_.size() - rest.size();
    }
    return place;
}

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
    const Place place = Find(section, key);
    return std::string{place.value ? Trim(*place.value) : fallback};
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    const Place place = Find(section, key);
    const std::string line = Cat(key, '=', value, kLineEnd);
    if (place.value) {
        text_.replace(place.value->data() - text_.data(), place.value->size(), value);
    } else if (place.section_end) {
        text_.insert(*place.section_end, line);
    } else {
        text_ += Cat(text_.empty() ? "" : kLineEnd, '[', section, ']', kLineEnd, line);
    }
}

bool IniFile::Save() {
    if (!stored_) return false;
    if (*stored_ == text_) return true;
    const std::optional<std::string> bytes = EncodeFile(text_, encoding_);
    if (!bytes) return false;

    std::filesystem::path draft = path_;
    draft += ".tmp";
    std::ofstream file{draft, std::ios::binary};
    file << *bytes;
    file.close();

    if (!file || !Replace(path_, draft)) {
        std::error_code ignored;
        std::filesystem::remove(draft, ignored);
        return false;
    }
    stored_ = text_;
    return true;
}

}  // namespace qkcom
