// The two longest computations, during which the host's windows stand still. Neither has an export of its
// own, so this program links the object files that the shipped library is made of.
#include <fstream>

#include "benchmarks/loaded_library.h"
#include "foundation/files/ini_file.h"
#include "foundation/state/output_state.h"
#include "foundation/text/text.h"
#include "source/correction/software_tables.h"
#include "stdmeter/meter_state.h"
#include "tests/support/direct_synthesis.h"

namespace benchmarks {
namespace {

using namespace qkcom;

constexpr int kLoadPoints = 2000;
constexpr int kTables = 11;
constexpr int kPassesInAHistory = 6;

// Puts copies for other currents in front of the table's one load point, which is then the last to be found.
void AddLoadPoints(const std::filesystem::path& table) {
    constexpr std::string_view kCurrent = "_IA005.0000";
    const std::string section = ReadWholeFile(table).value();
    std::ofstream file{table, std::ios::binary};
    for (int point = 1; point < kLoadPoints; ++point) {
        const std::string other = Cat("_IA", FormatFloat("000.0000", 5 + point / 100.0));
        file << std::string{section}.replace(section.find(kCurrent), kCurrent.size(), other) << "\r\n";
    }
    file << section;
}

// All channels and angles are off, so that every pass rewrites every table.
void SetLoadPoint() {
    Power_Data& set = Output().OutputParams;
    Power_Data& measured = Meter().MeasuredData;
    for (int phase = 0; phase < 3; ++phase) {
        set.U(phase) = 22000;
        set.I(phase) = 500;
        set.Phi(phase) = 60;
        measured.U(phase) = 220.1234;
        measured.I(phase) = 5.01234;
        measured.Phi(phase) = 60.123;
    }
    set.AngUb = 120;
    set.AngUc = 240;
    measured.AngUb = 120.123;
    measured.AngUc = 240.123;
    GetSoftSignalData();
}

void CorrectionPass() {
    const LoadedLibrary library;
    SetLoadPoint();
    for (int pass = 0; pass < kPassesInAHistory; ++pass) UpdateSoftReviseData();
    const std::vector<std::filesystem::path> tables{
        std::filesystem::directory_iterator{library.folder / "SoftwareRevise"}, {}};
    Require(tables.size() == kTables, "writing the correction tables");
    std::ranges::for_each(tables, AddLoadPoints);

    const double pass = MedianMilliseconds(21, UpdateSoftReviseData);
    Print({"correction pass, 2,000 load points / its wait", pass, 2000, 0.05});
}

void Synthesis() {
    const Spectrum spectrum = FullSpectrum(3);
    WaveSamples ours{};
    WaveSamples direct{};
    Print({"synthesis of 51 harmonics / the direct form",
           MedianMilliseconds(21, [&] { ours = SynthesiseWave(spectrum, 0); }),
           MedianMilliseconds(5, [&] { direct = SynthesiseDirectly(spectrum, 0); }), 0.10});
    Require(ours == direct, "giving the bytes of the direct form");
}

}  // namespace
}  // namespace benchmarks

int main() {
    benchmarks::CorrectionPass();
    benchmarks::Synthesis();
}
