#include "source/correction/stability_wait.h"

#include <optional>
#include <vector>

#include "foundation/files/debug_log.h"
#include "foundation/links/bus/run_state.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/correction/deviation.h"
#include "source/correction/reading_text.h"
#include "source/registers.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

// In the whole wait, not in a row.
constexpr int kMostFailedReads = 2;

// How a wait ends; nothing while it goes on.
using Verdict = std::optional<bool>;

Verdict JudgeLevel(StableLevel level, double elapsed, double max_time, int wave_type) {
    if (level == StableLevel::Stable || (level == StableLevel::Settled && elapsed > max_time)) return true;
    if (level == StableLevel::Settled || elapsed <= max_time + (wave_type != kSineWave ? 10 : 5)) {
        return std::nullopt;
    }
    DebugLog("alarm", "stablelevel=2");
    return false;
}

// What both waits keep, and their cycle.
class MeterWatch {
public:
    virtual ~MeterWatch() = default;

    bool Run() {
        Verdict verdict;
        while (!verdict) {
            PumpMessagesOnce();
            const std::string reply = Read();
            if (!IsRecvBad(reply)) {
                verdict = OnReply(reply);
            } else if (++failed_reads_ > kMostFailedReads) {
                OnDeadMeter();
                return false;
            }
        }
        return *verdict;
    }

protected:
    virtual std::string Read() = 0;
    virtual Verdict OnReply(const std::string& reply) = 0;
    virtual void OnDeadMeter() = 0;

    void Keep(const std::string& reply, const Power_Data& reading) {
        last_reply_ = reply;
        repeats_ = 0;
        readings_.push_back(reading);
    }

    Stopwatch watch_;
    std::vector<Power_Data> readings_;
    std::string last_reply_;
    int repeats_ = 0;  // of a meter that has not refreshed its reading

private:
    int failed_reads_ = 0;
};

class StabilityWatch : public MeterWatch {
public:
    StabilityWatch(TSerialPort* meter, double max_time, Grades grades)
        : meter_(meter), max_time_(max_time), grades_(grades) {}

private:
    std::string Read() override { return ReadStdMeter(meter_, Decode::Yes); }

    void OnDeadMeter() override {
        DebugLog("alarm", "read_stdmeter_BAD");
        GiveUpOutput();
    }

    Verdict OnReply(const std::string& reply) override {
        if (reply == last_reply_) return OnRepeat();
        Keep(reply, Meter().MeasuredData);
        const StableLevel level = GetStableLevel(readings_, 3, grades_);
        DebugLog(Cat("WaitStableReading", readings_.size() - 1),
                 Cat(static_cast<int>(level), ':', ReadingText(readings_.back())));

        const Verdict stable = JudgeLevel(level, watch_.Seconds(), max_time_, WaveType());
        if (!stable.has_value()) {
            Delay(Config().IntervalWaitTime);
        } else if (*stable) {
            LogElapsed("WaitforSourceStableEnhance_EndTIme", watch_);
        } else {
            SetRunState(Lamp::Alarm);
        }
        return stable;
    }

    Verdict OnRepeat() {
        const std::string values = VoltsAndAmpsText(Meter().MeasuredData);
        if (++repeats_ <= 5) {
            DebugLog(Cat("StdMeterNoRefresh", repeats_), values);
            return std::nullopt;
        }
        DebugLog("StdMeterNoRefreshFor5RetryExit", values);
        Delay(1.0);
        return true;
    }

    TSerialPort* meter_;
    double max_time_;
    Grades grades_;
};

struct Pace {
    double poll;  // seconds
    Grades grades;
};

Pace PaceOf(std::string_view model) {
    if (NamesQnMeter(model)) return {0.2, {.loose = 0.2, .tight = 0.1}};
    if (NamesFastMeter(model)) return {0.2, {.loose = 0.1, .tight = 0.05}};
    if (ContainsAny(model, {kSourceMeter, "VD"})) return {0.3, {.loose = 0.5, .tight = 0.2}};
    return {0.7, {.loose = 1.0, .tight = 0.5}};
}

class AccuracyWatch : public MeterWatch {
public:
    AccuracyWatch(std::string model, PortHandle port, Power_Data set_point, double max_time)
        : model_(std::move(model)),
          port_(std::move(port)),
          set_point_(std::move(set_point)),
          max_time_(max_time) {}

private:
    std::string Read() override {
        return ReadStdMeterTo({.model = model_, .port = port_}, Decode::Yes, reading_);
    }

    void OnDeadMeter() override {
        LogElapsed("waitforstable_recv_bad>2", watch_);
        End(false);
    }

    Verdict OnReply(const std::string& reply) override {
        const double deviation = GetMeasureDiff(set_point_, reading_);
        DebugLog(Cat("reading_", readings_.size()),
                 Cat(VoltsAndAmpsText(reading_), ",accuracyPercent=", FormatFloat("0.00", deviation)));
        if (deviation < 0.1) return true;

        const Verdict verdict = reply == last_reply_ ? OnRepeat() : OnNewReading(reply, deviation);
        if (!verdict.has_value()) Delay(pace_.poll);
        return verdict;
    }

    Verdict OnNewReading(const std::string& reply, double deviation) {
        Keep(reply, reading_);
        if (deviation < 1.0) return End(true);
        if (deviation > 80) return OnFarOff(deviation);
        const StableLevel level = GetStableLevelOf(readings_, 2, pace_.grades, set_point_);
        const Verdict stable = JudgeLevel(level, watch_.Seconds(), max_time_, set_point_.WaveType);
        return stable.has_value() ? End(*stable) : stable;
    }

    Verdict OnFarOff(double deviation) const {
        if (watch_.Seconds() <= max_time_) return std::nullopt;
        DebugLog("WaitSourceStable_end_TimeOut", FormatFloat("0.0000", deviation));
        LogElapsed("waitforstable", watch_);
        return false;
    }

    Verdict OnRepeat() {
        if (++repeats_ <= 7) {
            DebugLog(Cat("StdMeterNoRefresh_", repeats_), VoltsAndAmpsText(reading_));
            return std::nullopt;
        }
        DebugLog("StdMeterNoRefreshFor5Retry", VoltsAndAmpsText(reading_));
        Delay(3.0);
        return End(DecisiveReadIsNear());
    }

    // A reading that has moved again may still be on its way, and is allowed to be further off.
    bool DecisiveReadIsNear() {
        const std::string reply = Read();
        if (IsRecvBad(reply)) return false;
        const double deviation = GetMeasureDiff(set_point_, reading_);
        DebugLog("StdMeterNoRefreshFor5RetryExit", VoltsAndAmpsText(reading_));
        return deviation < (reply == last_reply_ ? 5 : 30);
    }

    bool End(bool result) const {
        LogElapsed("waitforstable_end", watch_);
        return result;
    }

    std::string model_;
    PortHandle port_;
    Power_Data set_point_;
    double max_time_;
    Pace pace_ = PaceOf(Meter().StdMeterModel);
    Power_Data reading_;
};

}  // namespace

bool WaitForSourceStableEnhance(TSerialPort* meter, double max_time, Grades grades) {
    if (Meter().StdMeterModel.empty()) {
        DebugLog("waitforstable_end", "bxbxh_blank");
        Delay(max_time);
        return true;
    }
    DebugLog("waitforstableStartTIme", "Start");
    return StabilityWatch{meter, max_time, grades}.Run();
}

bool WaitForSourceStable(const std::string& model, const PortHandle& port, const Power_Data& set_point,
                         double max_time) {
    if (model.empty()) {
        Delay(max_time);
        return true;
    }
    return AccuracyWatch{model, port, set_point, max_time}.Run();
}

}  // namespace qkcom
