/*
 * Sets up a simulated machine with a temporary folder, one set of instruments shared by all lines,
 * and the library attached last, when everything it may look for is in place. Call swaps
 * placeholder texts for a real handle or file, runs the export and judges its result. While it
 * runs, requests on any line come to Answer, which gathers the instruments' replies and lets
 * tampering replace them. Overflow then compares the arguments from before and after a call.
 */
#include "tests/sweep/full_bench.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "qkcom.h"
#include "tests/sim/instruments/error_units.h"
#include "tests/sim/instruments/qk8622b.h"
#include "tests/sim/instruments/qn_meter.h"

namespace sweep {
namespace {

constexpr char kConfigFile[] = "qkcomconf/qkcomconf.ini";

// Harmonics of the second version, per phase and on command, and readings as floats.
constexpr int kAllCapabilities = 0x0113;

// The pulse board or breaker box, the VD and QK6436P meters, an auxiliary unit, and the voltage-interruption
// board.
constexpr int kModbusSlaves[] = {0x01, 0x37, 0xBA, 0xB2};

// Counters that are not 0, since the exports that read them give 0 for a failure too: those of the source's
// dips, and that of the interruption board, whose digits are decimal.
constexpr std::pair<int, int> kSourceCounters[] = {{0x012A, 18}, {0x0140, 7}};
constexpr int kInterruptionBoard = 0xB2;
constexpr int kInterruptionCounter = 0x0014;
constexpr int kInterruptions = 0x0123;  // 123

std::unique_ptr<sim::Instrument> MeterFor(const std::string& model, sim::Source& source) {
    using enum sim::QnMeter::Kind;
    // Both tests are needed: "QK8422B" and "QK8622B,4,5" pass, but "VD-6222B" also contains "22B"
    // and must go on to the three-phase meter, as does an empty model.
    if (model.find("22B") != std::string::npos && model.starts_with("QK")) {
        return std::make_unique<sim::Qk8622b>(source);
    }
    if (model == "QK8422") return std::make_unique<sim::QnMeter>(source, SinglePhase);
    return std::make_unique<sim::QnMeter>(source, model == "QK8422H" ? SinglePhaseH : ThreePhase);
}

std::filesystem::path NewFolder() {
    for (;;) {
        const std::string name = "qkcom-sweep-" + std::to_string(std::random_device{}());
        const auto folder = std::filesystem::temp_directory_path() / name;
        // False means that the folder exists already, so another number is drawn and no two
        // benches share one.
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

// How the exports that give a number tell that the device answered, as their headers say. A read of 0 from
// VBreak_Read is also what a port that does not open gives, and one of VFall_Times what a failed read gives.
bool Succeeded(const Export& function, std::int64_t result) {
    static const std::map<std::string, bool (*)(std::int64_t), std::less<>> kNumberResults{
        {"RadianComm", [](std::int64_t number) { return number != -1; }},
        {"ReadByPassState", [](std::int64_t number) { return number != -1; }},
        {"ReadVFallTimes", [](std::int64_t number) { return number >= 0; }},
        {"VBreak_Read", [](std::int64_t number) { return number > 0; }},
        {"VFall_Times", [](std::int64_t number) { return number != 0; }},
    };
    // The order matters: a bool decides first, then -1 means success for exports with a port_name,
    // and only the rest are looked up by name. An export that is not in the table counts as
    // failed.
    if (function.returns_bool) return result != 0;
    if (function.Takes("port_name")) return result == -1;
    const auto found = kNumberResults.find(function.name);
    return found != kNumberResults.end() && found->second(result);
}

}  // namespace

FullBench::FullBench(const std::string& model, bool enveloped) : folder_(NewFolder()) {
    sim::ResetMachine(folder_);
    auto source = std::make_unique<sim::Source>(enveloped ? sim::Source::kEnveloped : sim::Source::kWithFlags,
                                                kAllCapabilities);
    for (const auto& [counter, value] : kSourceCounters) source->registers[counter] = value;
    // The meter takes a reference to the source, so it is made before the pointer is moved away.
    // The move leaves the source itself where it is, and the reference stays good.
    instruments_.push_back(MeterFor(model, *source));
    instruments_.push_back(std::move(source));
    auto units = std::make_unique<sim::ErrorUnits>(GetStdConst);
    units->meters[1] = {};
    instruments_.push_back(std::move(units));
    for (const int slave : kModbusSlaves) {
        auto board = std::make_unique<sim::ModbusSlave>(slave);
        if (slave == kInterruptionBoard) board->registers[kInterruptionCounter] = kInterruptions;
        instruments_.push_back(std::move(board));
    }
    for (const int com : kComs) {
        sim::Com(com).AnswerWith([this](const sim::Bytes& request) { return Answer(request); });
    }

    if (enveloped) {
        PutFile(kConfigFile, std::string{"[System]\nEnvelopeDefaultKey="} + sim::Source::kFirmwareKey);
    }
    qkcom::LibraryEntry(qkcom::Reason::Attach);
}

FullBench::~FullBench() {
    // Detached while the folder still exists, since the library's files lie in it.
    qkcom::LibraryEntry(qkcom::Reason::Detach);
    std::filesystem::remove_all(folder_);
}

void FullBench::Reload(const std::string& configuration) {
    qkcom::LibraryEntry(qkcom::Reason::Detach);
    // Replaces the whole file, so an enveloped bench loses its key unless the new configuration
    // repeats it. The instruments and their registers stay as they are.
    PutFile(kConfigFile, configuration);
    qkcom::LibraryEntry(qkcom::Reason::Attach);
}

// The arguments are a copy: the caller's own stay unchanged, and Overflow can compare them with
// those in the Outcome.
Outcome FullBench::Call(const Export& function, Arguments arguments) {
    std::int64_t* handle = nullptr;
    for (Argument& argument : arguments) {
        if (argument.text == kOpenHandle) {
            argument.integer = HostHandle();
            handle = &argument.integer;
        } else if (argument.text == kImageFile) {
            PutFile("image.bin", std::string(2500, 'x'));
            argument.text = Path("image.bin").string();
        }
    }
    // Posted before the call, so that the stop can arrive while the export is still running.
    if (function.name == "Demand_Test_Start") sim::Post(12, Demand_Test_Stop);

    const std::int64_t result = function.call(arguments);
    // The export may have changed the handle, and the next call has to pass the current one.
    if (handle) handle_ = *handle;
    return {Succeeded(function, result), arguments};
}

std::vector<double> FullBench::WriteTimes() {
    std::vector<double> times;
    for (const int com : kComs) {
        for (const sim::Transmission& write : sim::Com(com).writes) times.push_back(write.time);
    }
    // Gathered line by line: writes at 1 and 5 on one line and at 2 on the next come as 1, 5, 2.
    std::ranges::sort(times);
    return times;
}

void FullBench::PutFile(const std::string& name, const std::string& content) const {
    // The configuration lies in a subfolder, which a new bench does not have yet.
    std::filesystem::create_directories(Path(name).parent_path());
    std::ofstream{Path(name), std::ios::binary} << content;
}

sim::Bytes FullBench::Answer(const sim::Bytes& request) {
    sim::Bytes reply;
    // Every instrument sees every request and the replies are joined, so one that is not addressed
    // must return nothing.
    for (const auto& instrument : instruments_) reply += instrument->Answer(request);
    return tampering ? tampering(request, reply) : reply;
}

std::int64_t FullBench::HostHandle() {
    // Opens the line on first use, and again if a call has closed it; otherwise the handle in hand
    // is reused.
    if (!sim::Com(kHostCom).is_open) Open485CommPort(&handle_, "9600,N,8,1", kHostCom);
    return handle_;
}

std::string Overflow(const Export& function, const Arguments& before, const Arguments& after) {
    if (function.rooms.empty()) return "";
    std::size_t buffer = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Parameter& parameter = function.parameters[i];
        if (parameter.kind != Kind::Buffer && parameter.kind != Kind::BufferAddress) continue;
        // Counts buffers, not parameters: rooms of 32 and 8 give three buffers 32, 8 and 8. The
        // early return for empty rooms keeps size() - 1 from wrapping.
        const std::size_t room = function.rooms[std::min(buffer++, function.rooms.size() - 1)];
        const std::string& text = after[i].text;
        // The size leaves out the terminator: in a room of 8, 7 characters fit and 8 need 9 bytes.
        // An unchanged text is the caller's own input and not the export's doing.
        if (text.size() >= room && text != before[i].text) {
            return function.name + ": " + std::to_string(text.size() + 1) + " bytes in a room of " +
                   std::to_string(room) + ": " + text.substr(0, 80);
        }
    }
    return "";
}

}  // namespace sweep
