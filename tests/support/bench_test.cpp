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
