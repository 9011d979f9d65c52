#include "tests/support/bench_test.h"

#include <fstream>
#include <random>
#include <sstream>

#include "foundation/files/ini_file.h"

namespace qkcom {

double Duration(const std::function<void()>& call) {
    const auto start = platform::Now();
    call();
    return std::chrono::duration<double>(platform::Now() - start).count();
}

std::string Saved(std::u16string_view text, std::string_view encoding, bool mark) {
    std::string bytes;
    const auto put = [&](char32_t bits) { bytes += static_cast<char>(bits); };
    if (encoding == "UTF-8") {
        if (mark) bytes = "\xEF\xBB\xBF";
        for (std::size_t at = 0; at < text.size(); ++at) {
            char32_t code = text[at];
            if (code >= 0xD800 && code < 0xDC00)
                code = 0x10000 + ((code - 0xD800) << 10 | (text[++at] - 0xDC00));
            if (code < 0x80) {
                put(code);
            } else if (code < 0x800) {
                put(0xC0 | code >> 6), put(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                put(0xE0 | code >> 12), put(0x80 | (code >> 6 & 0x3F)), put(0x80 | (code & 0x3F));
            } else {
                put(0xF0 | code >> 18), put(0x80 | (code >> 12 & 0x3F)), put(0x80 | (code >> 6 & 0x3F));
                put(0x80 | (code & 0x3F));
            }
        }
        return bytes;
    }
    const bool big_endian = encoding == "UTF-16 BE";
    if (mark) bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        big_endian ? (put(unit >> 8), put(unit & 0xFF)) : (put(unit & 0xFF), put(unit >> 8));
    }
    return bytes;
}

BenchTest::BenchTest() {
    do {
        folder_ =
            std::filesystem::temp_directory_path() / ("qkcom-test-" + std::to_string(std::random_device{}()));
    } while (!std::filesystem::create_directory(folder_));
    sim::ResetMachine(folder_);
    LibraryEntry(Reason::Attach);
}

BenchTest::~BenchTest() {
    LibraryEntry(Reason::Detach);
    EXPECT_EQ(sim::StaleHandleUses(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void BenchTest::Reload() {
    LibraryEntry(Reason::Detach);
    LibraryEntry(Reason::Attach);
}

void BenchTest::Configure(const std::string& section, const std::string& key, const std::string& value) {
    IniFile file{Path("qkcomconf/qkcomconf.ini")};
    file.Write(section, key, value);
    EXPECT_TRUE(file.Save());
    Reload();
}

void BenchTest::StartLog(int level) {
    Configure("System", "ifThreadLog", "0");
    Configure("Debug", "Mode", std::to_string(level));
}

std::vector<std::string> BenchTest::TakeLog() {
    const std::string name = "DebugLog/20241105_14.ini";
    std::istringstream file{FileText(name)};
    std::filesystem::remove(Path(name));
    std::vector<std::string> lines;
    std::string line;
    for (std::getline(file, line); std::getline(file, line);) {
        line.pop_back();
        lines.push_back(line.substr(line.find('_') + 1));
    }
    return lines;
}

std::string BenchTest::FileText(const std::string& name) const {
    return ReadWholeFile(Path(name)).value_or("");
}

void BenchTest::PutFile(const std::string& name, const std::string& content) const {
    std::filesystem::create_directories(Path(name).parent_path());
    std::ofstream{Path(name), std::ios::binary} << content;
}

}  // namespace qkcom
