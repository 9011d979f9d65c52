// Calls every export with hostile arguments and on faulty lines. The sanitizers and the watchdog do most of
// the judging.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "qkcom.h"
#include "tests/sweep/arguments.h"
#include "tests/sweep/full_bench.h"
#include "tests/sweep/watchdog.h"

namespace sweep {
namespace {

// The exports whose headers say that they are true without an answer.
const std::set<std::string> kTrueWithoutAnswer{
    // They ask nothing.
    "Close485CommPort", "InitMultiStdMeter", "Open485CommPort", "Send485Data", "Set485CommPort",
    "SetErrUnitComInfo", "SetSourceComInfo", "SetStdMeterComInfo",
    // Nobody answers a broadcast, or a binary setting of a meter.
    "Error_Clear", "Error_Reset", "SetErrorCalculatorAddress", "SetHarmonicWaveEnergyType",
    "SetQpowerMeasureMode", "set_8622B_OutputHighChl",
    // Any bytes are an answer.
    "CustomCmdComm", "Recv485Data"};

// These tell of a failure in their results, or give the last good ones: a spoiled reply leaves them as
// silence does.
const std::set<std::string> kFallBack{"Demand_Test_Start",    "DetectDeviceInfo",         "ReadAlarmState",
                                      "ReadVoltCur",          "Read_VD6222_Register",     "StdMeter_Read",
                                      "StdMeter_Read_Direct", "StdMeter_Read_Independent"};

// Like the QK8622B, these meters need not answer a range setting; or they have no ranges.
const std::set<std::string> kAcknowledgeNoRange{
    "VLW 722.6", "MTE-K2006", "RD-31", "RX-30",  "VD-3622",    "QK8672",        "VG6422",
    "VG6422-N",  "",          "SFERE", "YT194U", "YT194E-9S4", "YT194E-9S4-1A", "PS194U"};

// These work on the last output, and on the ports that it opened.
const std::set<std::string> kNeedAnOutput{
    "Adjust_Revise_New", "HarmOutput",        "OperationHC_Fun", "setDynamicLoadAfterSourceRise",
    "Power_Pause",       "Source_Pause_gSub", "Power_Revise",    "SetDynamicLoadTestState"};

// These read the result of a test that the error units run.
const std::set<std::string> kNeedATest{"Clock_Error_Read2020", "Clock_Freqency_Read2020", "ErrorOrder_gFun",
                                       "Error_Read",           "Error_Read2020",          "Error_Read2020_1",
                                       "Error_Read2025",       "clock_SD_Error_Read"};

// These use a line without being given one.
bool UsesALine(const Export& function) {
    return function.UsesALine() || kNeedAnOutput.contains(function.name) ||
           function.name == "DetectDeviceInfo";
}

// What a fault leaves of the instruments' replies.
enum class Left { Nothing, Everything, Spoiled };

struct Fault {
    const char* name;
    Left left;
    void (*apply)(sim::Line&);
};

constexpr Fault kAbsent{"absent", Left::Nothing, [](sim::Line& line) { line.unplugged = true; }};
constexpr Fault kSilent{"silent", Left::Nothing, [](sim::Line& line) { line.drop_requests = INT_MAX; }};
constexpr Fault kFaults[] = {
    kAbsent,
    kSilent,
    {"babbling", Left::Nothing,
     [](sim::Line& line) {
         line.drop_requests = INT_MAX;
         line.babble = sim::Bytes(256, 'U');
     }},
    // Babble before a good reply, which the library may find in it.
    {"noisy", Left::Everything,
     [](sim::Line& line) { line.babble = sim::Hex("01 B1 B2 A3 01 68 FF 2C 3B 0D 17"); }},
    {"corrupt", Left::Spoiled, [](sim::Line& line) { line.corrupt_replies = INT_MAX; }},
    {"cut short", Left::Spoiled, [](sim::Line& line) { line.truncate_replies = INT_MAX; }},
};

void Break(const Fault& fault) {
    for (const int com : kComs) fault.apply(sim::Com(com));
}

void MendLines() {
    for (const int com : kComs) {
        sim::Line& line = sim::Com(com);
        line.unplugged = false;
        line.drop_requests = line.corrupt_replies = line.truncate_replies = 0;
        line.babble.clear();
    }
}

struct Subject {
    const Export* function;
    std::string model = kUsualModel;
    bool enveloped = false;
};

bool MayBeTrueWithoutAnswer(const Subject& subject) {
    const std::string& name = subject.function->name;
    const std::string& model = subject.model;
    const bool is_qk8622b = model.starts_with("QK8622B") || model == "QK8422B";
    if (name == "StdMeter_Energy_Start") return is_qk8622b;
    if (name == "Set_StdMeter_Channel") return model != "QK8622" && !model.empty();
    if (name == "Set_Standard_Meter_Range" || name == "SetStdMeterPara") {
        return is_qk8622b || kAcknowledgeNoRange.contains(model);
    }
    return kTrueWithoutAnswer.contains(name) || kFallBack.contains(name);
}

// How a call goes when nothing is wrong.
struct Undisturbed {
    bool succeeds;
    std::vector<double> moments;  // just behind some of its writes, in seconds from its start
};

// One case: a new bench, ready for the export.
class Trial {
public:
    Trial(const Subject& subject, const std::string& circumstance)
        : subject_(subject),
          description_(subject.function->name + ", " + subject.model + ", " + circumstance),
          trace_(__FILE__, __LINE__, description_),
          bench_(subject.model, subject.enveloped) {
        Watch(description_);
        Prepare();
    }

    // A host that gives the library a handle answers for it.
    ~Trial() {
        if (subject_.function->Takes("handle")) return;
        Dll_Port_Close();
        EXPECT_EQ(sim::StaleHandleUses(), 0);
        for (const int com : kComs) EXPECT_FALSE(sim::Com(com).is_open) << "COM" << com << " stays open";
    }

    bool Call(const Export& function, const Arguments& arguments) {
        const Outcome outcome = bench_.Call(function, arguments);
        EXPECT_EQ(Overflow(function, arguments, outcome.arguments), "");
        texts_.clear();
        for (std::size_t i = 0; i < outcome.arguments.size(); ++i) {
            const Kind kind = function.parameters[i].kind;
            if (kind == Kind::Buffer || kind == Kind::BufferAddress) {
                texts_.push_back(outcome.arguments[i].text);
            }
        }
        return outcome.succeeded;
    }
    bool Call(const Export& function) { return Call(function, Plausible(function, subject_.model)); }
    bool Call() { return Call(*subject_.function); }

    // What the last call wrote to its buffers.
    const std::vector<std::string>& Texts() const { return texts_; }

    void StartLog() {
        bench_.Reload("[System]\nifThreadLog=0\n[Debug]\nMode=2\n");
        Prepare();
    }

    // A call that no simulated instrument satisfies must at least get to the line again.
    void ExpectRecovery(const Undisturbed& undisturbed) {
        MendLines();
        Dll_Port_Close();
        Prepare();
        const std::size_t writes_before = FullBench::WriteTimes().size();
        EXPECT_GE(Call(), undisturbed.succeeds) << "no recovery";
        // With another model, the one question to the source may be all that the call has to say.
        if (subject_.model != kUsualModel) return;
        EXPECT_GE(FullBench::WriteTimes().size() > writes_before, !undisturbed.moments.empty())
            << "no recovery of the line";
    }

private:
    void Prepare() {
        if (kNeedAnOutput.contains(subject_.function->name)) Call(ExportNamed("Adjust_UI"));
        if (kNeedATest.contains(subject_.function->name)) Call(ExportNamed("Error_Start"));
    }

    Subject subject_;
    std::vector<std::string> texts_;
    std::string description_;
    testing::ScopedTrace trace_;
    FullBench bench_;
};

Undisturbed Observe(const Subject& subject, std::size_t most_moments) {
    Trial trial{subject, "undisturbed"};
    const double start = sim::Seconds();
    Undisturbed run{trial.Call(), {}};
    std::vector<double> times = FullBench::WriteTimes();
    std::erase_if(times, [&](double time) { return time < start; });
    const std::size_t count = std::min(times.size(), most_moments);
    for (std::size_t i = 1; i <= count; ++i) {
        run.moments.push_back(times[i * times.size() / count - 1] - start + 0.001);
    }
    return run;
}

void SweepFaults(const Subject& subject, const Undisturbed& undisturbed) {
    std::vector<std::string> silent_texts;
    for (const Fault& fault : kFaults) {
        Trial trial{subject, fault.name};
        Break(fault);
        const bool succeeded = trial.Call();
        if (fault.left == Left::Nothing && !MayBeTrueWithoutAnswer(subject)) {
            EXPECT_FALSE(succeeded) << "true without an answer";
        }
        if (std::string_view{fault.name} == kSilent.name) silent_texts = trial.Texts();
        // Every reply on the bench carries what tells a flipped bit or a lost half: a sum or CRC, a length,
        // a terminator or an echo. A call that needs no answer may take no notice of a spoiled one.
        if (fault.left == Left::Spoiled) {
            if (kFallBack.contains(subject.function->name)) {
                EXPECT_EQ(trial.Texts(), silent_texts) << "a spoiled reply is taken for a reading";
            } else if (!MayBeTrueWithoutAnswer(subject)) {
                EXPECT_FALSE(succeeded) << "true on a spoiled answer";
            }
        }
        trial.ExpectRecovery(undisturbed);
    }
}

void SweepInterruptions(const Subject& subject, const Undisturbed& undisturbed) {
    const std::pair<std::string, void (*)()> interruptions[] = {{"unplugged", [] { Break(kAbsent); }},
                                                                {"closed", Dll_Port_Close}};
    std::vector<double> moments = undisturbed.moments;
    moments.push_back(0);  // the pause after a port is opened
    for (const auto& [name, interrupt] : interruptions) {
        for (const double moment : moments) {
            Trial trial{subject, name + " at " + std::to_string(moment)};
            const auto in_call = std::make_shared<bool>(true);
            sim::Post(moment, [in_call, act = interrupt] {
                if (*in_call) act();
            });
            trial.Call();
            *in_call = false;
            trial.ExpectRecovery(undisturbed);
        }
    }
}

// What a setter stores does its harm later.
void UseTheSettings(Trial& trial) {
    SetDebugMode(0);  // for speed
    for (const char* name :
         {"Adjust_UI", "StdMeter_Read", "Error_Start", "Error_Read", "Clock_Error_Start"}) {
        trial.Call(ExportNamed(name));
    }
}

void SweepArguments(const Subject& subject) {
    const Export& function = *subject.function;
    Trial{subject, "plausible arguments"}.Call();
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
        const Parameter& parameter = function.parameters[i];
        for (const Hostile& hostile : HostileFor(function, parameter)) {
            Trial trial{subject, parameter.name + " = " + hostile.description};
            trial.StartLog();
            Arguments arguments = Plausible(function, subject.model);
            arguments[i] = hostile.argument;
            const bool succeeded = trial.Call(function, arguments);
            if (hostile.argument.null != Null::No && parameter.kind != Kind::Text && UsesALine(function)) {
                EXPECT_FALSE(succeeded) << "true with a null pointer";
            }
            if (!UsesALine(function)) UseTheSettings(trial);
        }
    }
}

std::vector<Subject> Subjects(bool (*wanted)(const Export&)) {
    std::vector<Subject> subjects;
    for (const Export& function : Exports()) {
        if (wanted(function)) subjects.push_back({&function});
    }
    return subjects;
}

std::vector<Subject> WithTheOtherModels(bool (*wanted)(const Export&)) {
    std::vector<Subject> subjects;
    for (const Subject& usual : Subjects(wanted)) {
        for (const std::string model : kModels) {
            if (model != kUsualModel) subjects.push_back({usual.function, model});
        }
    }
    return subjects;
}

// The outputs take long and share the code for their meter: two stand for all.
bool TalksToAMeter(const Export& function) {
    if (!function.name.starts_with("Adjust_")) return function.Takes("model") && UsesALine(function);
    return function.name == "Adjust_UI" || function.name == "Adjust_Revise_New";
}

bool ChoosesARange(const Export& function) { return function.Takes("model") && function.Takes("amperes"); }

std::vector<Subject> SubjectsInTheEnvelope() {
    std::vector<Subject> subjects;
    for (const char* name :
         {"Adjust_UI", "EnterEncryptMode", "Power_Off", "ReadSourceVersion", "VFall_Start"}) {
        subjects.push_back({&ExportNamed(name), kUsualModel, true});
    }
    return subjects;
}

void PrintTo(const Subject& subject, std::ostream* out) {
    *out << subject.function->name << ' ' << subject.model;
}

std::string NameOf(const testing::TestParamInfo<Subject>& info) {
    std::string name = info.param.function->name;
    if (info.param.model != kUsualModel) name += "_with_" + info.param.model;
    std::ranges::replace_if(
        name, [](char letter) { return !std::isalnum(letter); }, '_');
    return name;
}

using EveryExport = testing::TestWithParam<Subject>;
using EveryLineUser = testing::TestWithParam<Subject>;
using EveryFamily = testing::TestWithParam<Subject>;

// On a bench that did not work, the sweep would prove little.
TEST(SweptBench, ServesAWholeErrorTest) {
    for (const char* model : {kUsualModel, "QK8622"}) {
        Trial trial{{&ExportNamed("Adjust_UI"), model}, "undisturbed"};
        for (const char* name :
             {"Adjust_UI", "StdMeter_Read_Real", "Error_Start", "Error_Read", "Power_Off"}) {
            EXPECT_TRUE(trial.Call(ExportNamed(name))) << name;
        }
    }
}

TEST_P(EveryExport, SurvivesHostileArguments) { SweepArguments(GetParam()); }

TEST_P(EveryLineUser, SurvivesFaultyLines) {
    const Undisturbed undisturbed = Observe(GetParam(), 12);
    SweepFaults(GetParam(), undisturbed);
    SweepInterruptions(GetParam(), undisturbed);
}

// The envelope that stood is lost with the line.
TEST(EnvelopedSource, IsSwitchedOffOnceItsLineIsBack) {
    Trial trial{{&ExportNamed("Power_Off"), kUsualModel, true}, "unplugged for one call"};
    EXPECT_TRUE(trial.Call());
    Break(kAbsent);
    EXPECT_FALSE(trial.Call());
    MendLines();
    EXPECT_TRUE(trial.Call());
}

TEST_P(EveryFamily, SurvivesFaultyLines) {
    const Undisturbed undisturbed = Observe(GetParam(), 3);
    SweepFaults(GetParam(), undisturbed);
    SweepInterruptions(GetParam(), undisturbed);
}

INSTANTIATE_TEST_SUITE_P(, EveryExport, testing::ValuesIn(Subjects([](const Export&) { return true; })),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Families, EveryExport, testing::ValuesIn(WithTheOtherModels(ChoosesARange)), NameOf);
INSTANTIATE_TEST_SUITE_P(, EveryLineUser, testing::ValuesIn(Subjects(UsesALine)), NameOf);
INSTANTIATE_TEST_SUITE_P(Enveloped, EveryLineUser, testing::ValuesIn(SubjectsInTheEnvelope()), NameOf);
INSTANTIATE_TEST_SUITE_P(, EveryFamily, testing::ValuesIn(WithTheOtherModels(TalksToAMeter)), NameOf);

}  // namespace
}  // namespace sweep
