#include "source/adjust/settling.h"

#include <optional>
#include <vector>

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/correction/deviation.h"
#include "source/correction/reading_text.h"
#include "source/correction/stability.h"
#include "source/registers.h"
#include "source/set_point.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

constexpr int kReadTries = 5;
constexpr int kMaxUnchangedReplies = 20;
constexpr double kPatience = 10;  // seconds, with an output that is off target or only settled

bool IsAllZero(const Power_Data& data) { return HasNoCurrent(data) && HasNoVoltage(data); }

double RefreshInterval(std::string_view model) {
    if (NamesQnMeter(model)) return 0.35;
    return NamesFastMeter(model) ? 0.1 : 0.3;
}

class Watch {
public:
    Watch(const SourceCall& call, TSerialPort* meter, Loop loop) : call_(call), meter_(meter), loop_(loop) {
        if (IsCoil()) readings_.emplace_back();  // Its log counts from 1.
    }

    // One reading; nothing while the outcome is open.
    std::optional<Settling> Cycle() {
        PumpMessagesOnce();
        if (loop_ != Loop::SecondEdition && call_.Stopped()) return Settling::Stopped;
        const std::string reply = ReadStdMeter(meter_, Decode::Yes);
        if (IsRecvBad(reply)) return AfterFailedRead();
        failed_reads_ = 0;

        const Power_Data& set = Output().OutputParams;
        if (IsCoil() ? HasNoCurrent(set) : IsAllZero(set) && IsAllZero(Meter().MeasuredData)) {
            return Settling::NothingToCorrect;
        }
        if (!IsCoil() && !IsAllZero(set) && WaitedForRefresh(reply)) return std::nullopt;
        last_reply_ = reply;

        const StableLevel level = Store(Meter().MeasuredData);
        const int deviating = Deviating();
        return deviating != 0 ? WhileOffTarget(deviating) : WhileOnTarget(level);
    }

private:
    bool IsCoil() const { return loop_ == Loop::Coil; }
    bool ByPort() const { return loop_ == Loop::SecondEdition && meter_; }
    std::size_t Newest() const { return readings_.size() - 1; }
    double Interval() const { return ByPort() ? meter_->PollDelay : Config().IntervalWaitTime; }

    std::optional<Settling> AfterFailedRead() {
        if (++failed_reads_ < kReadTries) return std::nullopt;
        DebugLog("alarm", "stdmeter can not read,exit");
        return Settling::MeterDead;
    }

    // A meter repeats its reply until it has measured again; that must not pass for stability.
    bool WaitedForRefresh(const std::string& reply) {
        if (reply != last_reply_ || unchanged_replies_ >= kMaxUnchangedReplies) {
            unchanged_replies_ = 0;
            return false;
        }
        DebugLog("stdmeter no refresh", Cat(unchanged_replies_++));
        Delay(Config().IntervalWaitTime);
        return true;
    }

    StableLevel Store(const Power_Data& reading) {
        readings_.push_back(reading);
        const int window = ByPort() ? meter_->SampleTime : Config().SampleTIME;
        const Grades grades = ByPort() ? Grades{meter_->BpGrade2, meter_->BpGrade1}
                                       : Grades{Config().BpGrade2, Config().BpGrade1};
        const StableLevel level =
            (IsCoil() ? GetStableLevelCurrent : GetStableLevel)(readings_, window, grades);
        DebugLog(
            Cat("ReviseReading", Newest()),
            Cat(static_cast<int>(level), ':', IsCoil() ? ValuesText(reading) + ',' : ReadingText(reading)));
        return level;
    }

    int Deviating() const {
        if (IsCoil()) return CheckOutputUI_RC(80);
        if (IsOneOf(Meter().StdMeterModel, "YT194I", "YT194U")) return CheckOutputUI(50);
        return IsOneOf(WaveType(), kDynamicLoadWave, kPulsedWave) ? 0 : CheckOutputUI(80);
    }

    std::optional<Settling> WhileOffTarget(int deviating) {
        if (waited_.Seconds() > kPatience) {
            DebugLog("alarm", deviating == kVoltageDeviates ? "volt error" : "curr error");
            return Settling::OffTarget;
        }
        if (LogsLevel(2)) {
            deviation_ = NewestDeviation();
            DebugLog(Cat("AccuracyNotGood", Newest()),
                     Cat(ValuesText(readings_.back()), ",accuracy=", FormatFloat("0.000", deviation_)));
        }
        Delay(Interval());
        return std::nullopt;
    }

    std::optional<Settling> WhileOnTarget(StableLevel level) {
        const double seconds = waited_.Seconds();
        if (level == StableLevel::Stable || (level == StableLevel::Settled && seconds > kPatience)) {
            if (LogsLevel(2)) LogReadings();
            ShowOutputOn(call_);
            return Settling::Stable;
        }
        if (seconds > (WaveType() != kSineWave ? 20 : 15)) return Settling::NeverStable;

        if (loop_ == Loop::SecondEdition) {
            DebugLog("WaitMeasureDataStable", "accuratePara:" + FormatFloat("0.000", deviation_));
        } else {
            Config().IntervalWaitTime = RefreshInterval(Meter().StdMeterModel);
        }
        Delay(Interval());
        return std::nullopt;
    }

    std::string ValuesText(const Power_Data& reading) const {
        return IsCoil() ? CoilVoltsAndAmpsText(reading) : VoltsAndAmpsText(reading);
    }

    double NewestDeviation() const {
        return (IsCoil() ? GetMeasureDiff_RC : GetMeasureDiff)(Output().OutputParams, readings_.back());
    }

    void LogReadings() const {
        const double deviation = NewestDeviation();
        for (std::size_t i = 1; i < readings_.size(); ++i) {
            const std::string values =
                loop_ == Loop::SecondEdition ? ReadingText(readings_[i]) : ValuesText(readings_[i]);
            DebugLog(Cat("SourceHasStable_lastSample", i), Cat(values, ",accuratePara", deviation));
        }
    }

    const SourceCall& call_;
    TSerialPort* meter_;
    Loop loop_;

    Stopwatch waited_;
    std::vector<Power_Data> readings_;
    std::string last_reply_;
    int failed_reads_ = 0;
    int unchanged_replies_ = 0;
    double deviation_ = 0;  // only for the log
};

}  // namespace

Settling AwaitStableOutput(const SourceCall& call, TSerialPort* meter, Loop loop) {
    Watch watch{call, meter, loop};
    for (;;) {
        if (const std::optional<Settling> outcome = watch.Cycle()) return *outcome;
    }
}

}  // namespace qkcom
