// The memory of a host that reads its standard meter for hours with the threaded log on, in virtual time.
#include <unistd.h>

#include <array>
#include <fstream>

#include "benchmarks/loaded_library.h"
#include "foundation/state/config.h"
#include "qkcom.h"
#include "tests/sim/instruments/qk8622b.h"

namespace benchmarks {
namespace {

constexpr int kCom = 3;

double ResidentMegabytes() {
    double all_pages = 0;
    double resident_pages = 0;
    std::ifstream{"/proc/self/statm"} >> all_pages >> resident_pages;
    return resident_pages * getpagesize() / 1e6;
}

double MegabytesAfter(int readings) {
    std::array<char, 8192> list{};
    char* text = list.data();
    for (int reading = 0; reading < readings; ++reading) {
        Require(StdMeter_Read_Real(&text, "QK8622B", kCom), "StdMeter_Read_Real");
        sim::Com(kCom).writes.clear();  // the simulated line forgets nothing by itself
    }
    return ResidentMegabytes();
}

void ManyReadings() {
    const LoadedLibrary library;
    auto& source = sim::Com(kCom).Add<sim::Source>();
    source.set_point = {.frequency = 50, .u = {220, 220, 220}, .i = {5, 5, 5}};
    sim::Com(kCom).Add<sim::Qk8622b>(source);
    sim::Com(kCom).reply_delay = 0.005;  // The log keeps up, as it does with a real meter.
    qkcom::Config().ifThreadLog = true;
    SetDebugMode(2);

    ResidentMegabytes();  // Its own code must not count as growth.
    const double early = MegabytesAfter(10'000);
    const double late = MegabytesAfter(90'000);
    const std::filesystem::directory_iterator log{library.folder / "DebugLog"};
    Require(log->file_size() > 100'000, "logging the readings");
    Print({"memory after 100,000 readings / after 10,000", late, early, 1.01, "MB"});
}

}  // namespace
}  // namespace benchmarks

int main() { benchmarks::ManyReadings(); }
