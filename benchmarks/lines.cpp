// The shipped libraries through their exports, in real time, on pseudo-terminals paced at 9600 baud.
//
//     benchmark_lines            libQKCOM.so
//     benchmark_lines COMMAND    QKCOM.dll; the shell command runs benchmark_dll_reads.exe
#include <modbus.h>

#include <ctime>

#include "benchmarks/register_read.h"
#include "tests/pty/pseudo_terminal.h"
#include "tests/sim/instruments/error_units.h"
#include "tests/sim/instruments/source.h"

namespace benchmarks {
namespace {

constexpr int kBaud = 9600;
constexpr int kBusCom = 5;
constexpr int kSilentCom = 6;

// The order of the members matters: the line needs the folder for its link and points to both
// instruments, so it is made last and destroyed first.
struct RegisterLine {
    sim::PortFolder ports;
    sim::Source source;
    sim::ModbusSlave slave{kSlave};
    sim::ServedLine line{ports.Link(kSourceCom), {&source, &slave}, kBaud};
};

class Libmodbus {
public:
    explicit Libmodbus(const std::filesystem::path& port)
        : context_(modbus_new_rtu(port.c_str(), kBaud, 'N', 8, 1), modbus_free) {
        Require(modbus_set_slave(context_.get(), kSlave) == 0 && modbus_connect(context_.get()) == 0,
                "modbus_connect");
    }
    // The body runs before the members are destroyed, so the connection is closed while the
    // context still exists; modbus_free does not close it.
    ~Libmodbus() { modbus_close(context_.get()); }

    void Read() const {
        std::array<std::uint16_t, kRegisters> values{};
        // libmodbus returns the number of registers read, or -1, so a short reply also ends the
        // benchmark.
        Require(modbus_read_registers(context_.get(), 0, kRegisters, values.data()) == kRegisters,
                "modbus_read_registers");
    }

private:
    std::unique_ptr<modbus_t, decltype(&modbus_free)> context_;
};

// The two take turns, so that they meet the same load.
void RegisterRead() {
    const RegisterLine bench;
    const qk_handle port = OpenSourceLine();
    // Both sides hold the same line open from here on. Each read is finished before the next
    // begins, so neither takes the other's reply.
    const Libmodbus libmodbus{bench.ports.Link(kSourceCom)};
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int read = 0; read < kReads; ++read) {
        ours.push_back(Milliseconds([&] { ReadWithLibrary(port); }));
        theirs.push_back(Milliseconds([&] { libmodbus.Read(); }));
    }
    Print({"14-register read / libmodbus", Median(ours), Median(theirs), 1.01});
    Dll_Port_Close();
}

double NumberPrintedBy(const char* command) {
    FILE* output = popen(command, "r");
    double number = 0;
    // The order counts: no scan without a pipe, and pclose waits for the command to end, so a
    // number from a command that then failed is not used.
    Require(output && std::fscanf(output, "%lf", &number) == 1 && pclose(output) == 0, command);
    return number;
}

void RegisterReadOfTheDll(const char* command) {
    const RegisterLine bench;
    // The command is a process of its own that opens the line and does its own timing, so the
    // bench must already be serving. It has ended before libmodbus connects.
    const double ours = NumberPrintedBy(command);
    const Libmodbus libmodbus{bench.ports.Link(kSourceCom)};
    const double theirs = MedianMilliseconds(kReads, [&] { libmodbus.Read(); });
    Print({"14-register read / libmodbus", ours, theirs, 1.10});
}

void ErrorsOfAllPositions() {
    constexpr int kPositions = 96;
    constexpr int kRounds = 5;
    const sim::PortFolder ports;
    sim::ErrorUnits units{GetStdConst()};
    for (int position = 1; position <= kPositions; ++position) units.meters[position].error = 0.15;
    const sim::ServedLine line{ports.Link(kBusCom), {&units}, kBaud};
    Require(Error_Start(0, sim::MeterUnderTest{}.constant, 10, kBusCom), "Error_Start");

    // Taken after Error_Start, so that the bytes of the start do not count towards the rounds.
    const double wire_before = line.WireSeconds();
    const double round = MedianMilliseconds(kRounds, [] {
        std::array<char, 320> error{};
        char* text = error.data();
        for (int position = 1; position <= kPositions; ++position) {
            // The first character is the status. Requiring '1' keeps replies without a finished
            // result out of the timing.
            Require(Error_Read(&text, position, kBusCom) && error[0] == '1', "Error_Read");
        }
    });
    // Seconds for all rounds become milliseconds for one: 10 s on the wire over 5 rounds are 2000
    // ms. The limit then leaves 5 % for everything besides the bytes.
    const double wire = (line.WireSeconds() - wire_before) * 1000 / kRounds;
    Print({"errors of 96 positions / their bytes on the wire", round, wire, 1.05});
    Dll_Port_Close();
}

// The processor time is that of all threads. No line is served meanwhile, so all of it is the library's.
void PrintCostOfWait(const char* name, const std::function<void()>& wait) {
    const std::clock_t before = std::clock();
    const double waited = Milliseconds(wait);
    // Clock ticks become milliseconds like the waited time, so the ratio is the share of a
    // processor in use: 20 ms during a wait of 1000 ms just meets the limit.
    Print({name, 1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC, waited, 0.02});
}

void Waiting() {
    const sim::PortFolder ports;
    const sim::PseudoTerminal silent{ports.Link(kSilentCom)};
    // Here success is the failure of the call: an answer would mean that there was no full wait to
    // measure.
    const auto ask = [] { Require(!EnterEncryptMode(0, kSilentCom), "silence"); };

    SetCommPortDelay(3, 0);
    PrintCostOfWait("processor time / a pause",
                    [] { Require(InitMultiStdMeter("QK8622B", 0, kSilentCom), "opening a port"); });
    // The pause has been measured and must not add to the waits that follow.
    SetCommPortDelay(0, 0);
    PrintCostOfWait("processor time / a wait for a reply", ask);
    SetDebugMode(2);
    PrintCostOfWait("processor time / the same with the log on", ask);
    SetDebugMode(0);
    Dll_Port_Close();
}

}  // namespace
}  // namespace benchmarks

int main(int argc, char** argv) {
    using namespace benchmarks;
    // With a command only the DLL's register read is measured. A missed limit is printed but does
    // not change the exit code; only work that fails does.
    if (argc > 1) {
        RegisterReadOfTheDll(argv[1]);
    } else {
        RegisterRead();
        ErrorsOfAllPositions();
        Waiting();
    }
}
