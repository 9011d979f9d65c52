#include "foundation/state/config.h"

#include "foundation/files/ini_file.h"
#include "foundation/files/settings_files.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

// Each takes over the text when it converts, and gives back the value in force as the file spells it.
std::string Adopt(double& value, const std::string& text) { return Cat(value = TextToFloatDef(text, value)); }
std::string Adopt(int& value, const std::string& text) {
    return Cat(value = TryTextToInt(text).value_or(value));
}
std::string Adopt(bool& value, const std::string& text) {
    if (!text.empty()) value = text != "0";
    return value ? "1" : "0";
}

}  // namespace

std::mutex& ConfigLock() {
    static std::mutex lock;
    return lock;
}

void LoadDllConfig() {
    const std::scoped_lock lock{ConfigLock()};
    // Loaded under the loader's lock: no message may run.
    ChangeIniFile(
        FileBesideLibrary("qkcomconf/qkcomconf.ini"),
        [&](IniFile& file) {
            const auto load = [&](const char* section, const char* key, auto& value) {
                file.Write(section, key, Adopt(value, file.Read(section, key)));
            };
            Configuration& config = Config();
            int debug_level = config.DebugLevel;

            // A new file gets its sections and keys in this order.
            load("Delay", "ErrWaittime", config.ErrWaittime);
            load("Delay", "SourceWaittime", config.SourceWaittime);
            load("Delay", "StdmeterWaittime", config.StdmeterWaittime);
            load("Delay", "Waittime4open", config.Waittime4open);
            load("Delay", "PurgeCommDelay", config.PurgeCommDelay);
            load("Delay", "SampleTIME", config.SampleTIME);
            load("Delay", "HarmStableTime", config.HarmStableTime);
            load("Delay", "HarmReviseTime", config.HarmReviseTime);
            load("System", "SetMode8622b", config.SetMode8622b);
            load("System", "ReadMode8622b", config.ReadMode8622b);
            load("Delay", "IntervalWaitTime", config.IntervalWaitTime);
            load("Delay", "BpGrade1", config.BpGrade1);
            load("Delay", "BpGrade2", config.BpGrade2);
            load("Delay", "DelayAfterGearChange", config.DelayAfterGearChange);
            load("Delay", "IFCheckGear", config.IFCheckGear);
            load("Delay", "CheckGearIntervalTime", config.CheckGearIntervalTime);
            load("Delay", "CheckGearMaxWaitTIme", config.CheckGearMaxWaitTIme);
            load("Delay", "ReviseTIme", config.ReviseTime);
            load("Debug", "Mode", debug_level);
            load("System", "HarmReviseMode", config.HarmReviseMode);
            load("System", "IfHarmRevise", config.IfHarmRevise);
            load("System", "QK8622ReadUacSupport", config.QK8622ReadUacSupport);
            load("System", "ifThreadLog", config.ifThreadLog);
            load("System", "QK8622UURevise", config.QK8622UURevise);

            config.DebugLevel = debug_level;
            config.EnvelopeDefaultKey = file.Read("System", "EnvelopeDefaultKey");
        },
        WhileWaiting::HoldMessages);
}

}  // namespace qkcom
