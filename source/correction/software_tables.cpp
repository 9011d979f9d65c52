#include "source/correction/software_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/files/ini_file.h"
#include "foundation/files/settings_files.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/output_state.h"
#include "foundation/text/angles.h"
#include "foundation/text/value_list.h"
#include "source/correction/deviation.h"
#include "source/set_point.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr char kMarksFile[] = "SoftwareRevise/ReviseOK.ini";
constexpr char kMarksSection[] = "loadpoint";
constexpr int kHistoryFields = 12;
constexpr double kHighestVoltage = 48000;  // hundredths of a volt

struct Table {
    std::string_view file;
    double Power_Data::*field;
    std::array<int, 2> between{};  // of an angle: the channels at its two ends, as kChannelTables counts them
};

constexpr std::array<Table, 6> kChannelTables{{
    {"Ua.ini", &Power_Data::Ua},
    {"Ub.ini", &Power_Data::Ub},
    {"Uc.ini", &Power_Data::Uc},
    {"Ia.ini", &Power_Data::Ia},
    {"Ib.ini", &Power_Data::Ib},
    {"Ic.ini", &Power_Data::Ic},
}};

// These hold only the angle to send.
constexpr std::array<Table, 5> kAngleTables{{
    {"UaIa.ini", &Power_Data::PhiA, {0, 3}},
    {"UbIb.ini", &Power_Data::PhiB, {1, 4}},
    {"UcIc.ini", &Power_Data::PhiC, {2, 5}},
    {"UaUb.ini", &Power_Data::AngUb, {0, 1}},
    {"UaUc.ini", &Power_Data::AngUc, {0, 2}},
}};

// A reading beyond the measure of CheckOutputUI(80) is no output at all: a tripped amplifier or a broken
// wire. A pair with it says nothing of the source's error, and is no correction. A channel not set has none.
bool ReadsNoOutput(const Table& channel, double measured) {
    const double set = Output().OutputParams.*channel.field;
    const bool current = IsOneOf(channel.field, &Power_Data::Ia, &Power_Data::Ib, &Power_Data::Ic);
    return (current ? CurrentExceeds : VoltageExceeds)(set, measured, kNoOutputLimit);
}

// The angle between two channels of which one shows no output is no angle of the source.
bool ReadsNoAngle(const Table& angle) {
    return std::ranges::any_of(angle.between, [](int channel) {
        const Table& table = kChannelTables.at(channel);
        return ReadsNoOutput(table, Meter().MeasuredData.*table.field);
    });
}

std::string LoadPointText(std::string_view word) {
    const Power_Data& set = Output().OutputParams;
    std::string text = Cat(word, set.WiringMode);
    for (const int p : kPhases) text += Cat("_U", "ABC"[p], FormatFloat("000.000", set.U(p) / 100));
    for (const int p : kPhases) text += Cat("_I", "ABC"[p], FormatFloat("000.0000", set.I(p) / 100));
    for (const int p : kPhases) text += Cat("_ang", "ABC"[p], FormatFloat("000.000", set.Phi(p)));
    return text;
}

// The present load point in all the files, each of which is read when it is first needed.
class LoadPoint {
public:
    std::string Read(const Table& table, std::string_view key, std::string_view fallback = {}) {
        if (!files_.contains(table.file)) files_.try_emplace(table.file, PathOf(table));
        return files_.at(table.file).Read(section_, key, fallback);
    }

    // Writes under `key` what `next` makes of the value there, and hands it back. The read, the write and the
    // replace are one step, which another program learning points in the same folder waits for.
    std::string Change(const Table& table, std::string_view key,
                       const std::function<std::string(const std::string&)>& next) {
        std::string value;
        stored_ &= ChangeIniFile(PathOf(table), [&](IniFile& file) {
            value = next(file.Read(section_, key));
            file.Write(section_, key, value);
            files_.insert_or_assign(table.file, file);
        });
        return value;
    }

    // Whether every change so far is in its file, and not only here.
    bool Stored() const { return stored_; }

private:
    static std::filesystem::path PathOf(const Table& table) {
        return FileBesideLibrary(Cat("SoftwareRevise/", table.file));
    }

    std::string section_ = LoadPointText("phase");
    std::map<std::string_view, IniFile> files_;
    bool stored_ = true;
};

std::string ChannelKey(const Table& table) {
    return FormatFloat("000.0000", Output().OutputParams.*table.field / 100);
}

std::string AngleKey(const Table& table) {
    const Power_Data& set = Output().OutputParams;
    if (IsOneOf(table.field, &Power_Data::AngUb, &Power_Data::AngUc)) {
        return Cat(FormatFloat("0.00", set.AngUb), '-', FormatFloat("0.00", set.AngUc));
    }
    return FormatFloat("0.00", set.*table.field);
}

struct Pair {
    double sent;
    double measured;

    bool Hits(double target) const { return std::abs((measured - target) / target) < 0.0002; }
};

double Proportional(int label, double target, Pair pair) {
    return GetReviseX(label, target, pair.measured, 0, pair.sent, 0);
}

double Interpolated(int channel, double target, Pair last, Pair before) {
    if (last.Hits(target)) return last.sent;
    const double value = GetReviseX(channel, target, last.measured, before.measured, last.sent, before.sent);

    // Between two nearly equal tries the slope is mostly noise, and no guide beyond them.
    const bool nearly_equal = std::abs((last.sent - before.sent) / last.sent) < 0.001;
    const bool beyond = value > std::max(last.sent, before.sent) || value < std::min(last.sent, before.sent);
    if (!nearly_equal || !beyond) return value;
    return Proportional(channel + 100, target,
                        {(last.sent + before.sent) / 2, (last.measured + before.measured) / 2});
}

// In volts or amperes. A pair that read no output is passed over, as if it were missing.
double ValueToSend(int channel, double target, const std::string& history) {
    const auto field = [&](int number) { return GetCommaField(history, number); };
    if (field(1).empty() || field(2).empty()) return target;
    try {
        const Table& table = kChannelTables.at(channel);
        const Pair last{TextToFloat(field(1)), TextToFloat(field(2))};
        if (ReadsNoOutput(table, last.measured)) return target;
        if (!field(3).empty() && !field(4).empty()) {
            const Pair before{TextToFloat(field(3)), TextToFloat(field(4))};
            if (!ReadsNoOutput(table, before.measured)) return Interpolated(channel, target, last, before);
        }
        return last.Hits(target) ? last.sent : Proportional(channel, target, last);
    } catch (const ConversionError&) {
        DebugLog("GetSoftSignalData", Cat("axay is wrong", field(1), ',', field(2)));
        return TextToFloatDef(field(1), target);
    }
}

// A value that is not finite is to be refused, not to become the highest output.
double AtMost(double value, double limit) { return std::isfinite(value) ? std::min(value, limit) : value; }

void LookUp(LoadPoint& point) {
    Power_Data revised = Output().OutputParams;
    ValueList logged;
    for (int channel = 0; const Table& table : kChannelTables) {
        double& value = revised.*table.field;
        const double target = value / 100;
        value = IsZero(target) ? 0 : ValueToSend(channel, target, point.Read(table, ChannelKey(table))) * 100;
        logged.Add("0.000000", value / 100);
        ++channel;
    }
    for (const Table& table : kAngleTables) {
        double& angle = revised.*table.field;
        const std::string stored = point.Read(table, AngleKey(table), FormatFloat("0.000", angle));
        if (std::isfinite(angle)) angle = NormalizeAngle360(TextToFloatDef(stored, 0));
        logged.Add("0.000", angle);
    }
    DebugLog("getsoftsignaldata_ua_ub_uc_ia_ib_ic_angA_angb_angc_angUab_angUbc", logged.Joined());

    for (const int phase : kPhases) {
        revised.U(phase) = AtMost(revised.U(phase), kHighestVoltage);
        revised.I(phase) = AtMost(revised.I(phase), SourceLink().SourceIMax * 100);
    }
    Output().RevisedOutput = revised;
}

// The channel's history as it now stands; empty when there was nothing to learn.
std::string RecordChannel(LoadPoint& point, const Table& table) {
    const double measured = Meter().MeasuredData.*table.field;
    if (IsZero(Output().OutputParams.*table.field) || RoundsToZero(measured, 100000)) return "";
    if (ReadsNoOutput(table, measured)) return "";

    const std::string newest = Cat(Output().RevisedOutput.*table.field / 100, ',', measured, ',');
    return point.Change(table, ChannelKey(table), [&](const std::string& older) {
        const std::string all = newest + older;
        std::vector<std::string> kept;
        for (int number = 1; number <= kHistoryFields; ++number) kept.push_back(GetCommaField(all, number));
        return Join(kept);
    });
}

// The angle that was sent, moved by the error that remained; nothing when there was no angle to read.
std::optional<double> RecordAngle(LoadPoint& point, const Table& table) {
    if (ReadsNoAngle(table)) return std::nullopt;
    const double angle =
        NormalizeAngle360(Output().RevisedOutput.*table.field + Output().OutputParams.*table.field -
                          Meter().MeasuredData.*table.field);
    point.Change(table, AngleKey(table), [&](const std::string&) { return FloatToText(angle); });
    return angle;
}

}  // namespace

void GetSoftSignalData() {
    LoadPoint point;
    LookUp(point);
}

bool UpdateSoftReviseData() {
    LoadPoint point;
    ValueList logged;
    for (const Table& table : kChannelTables) logged.AddText(RecordChannel(point, table));
    for (const Table& table : kAngleTables) {
        const std::optional<double> angle = RecordAngle(point, table);
        angle ? logged.Add("0.000", *angle) : logged.AddText("");
    }
    DebugLog("UpdateSoftReviseData_ua_ub_uc_ia_ib_ic_angA_angb_angc_angUab_angUbc", logged.Joined(";"));
    LookUp(point);
    return point.Stored();
}

void SetReviseOK() {
    if (SetsNothing(Output().OutputParams)) return;
    WriteIniString(kMarksFile, kMarksSection, LoadPointText("Phase"), "1");
}

bool IsReviseOK() {
    return !SetsNothing(Output().OutputParams) &&
           ReadIniString(kMarksFile, kMarksSection, LoadPointText("Phase"), "0") == "1";
}

double GetReviseX(int label, double x, double x1, double x2, double y1, double y2) {
    double slope = 0;
    double y = y1;
    if (x1 != x2) {
        slope = (y2 - y1) / (x2 - x1);
        slope = slope >= 0 ? std::clamp(slope, 0.3, 3.0) : std::clamp(slope, -3.0, -0.3);
        y = std::max((x - x1) * slope + y1, 0.00029);
    }
    if (!std::isfinite(y)) {
        DebugLog("GetReviseXErr", "floating point overflow");
        y = 0;
    }
    DebugLog(Cat("GetReviseX", label),
             Cat("xl,zy,ay,by,zx,ax,bx:", slope, '_', x, ',', x1, ',', x2, ',', y, ',', y1, ',', y2));
    return y;
}

}  // namespace qkcom
