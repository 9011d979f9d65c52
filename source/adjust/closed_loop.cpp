/*
 * Corrects one output against the standard meter and reports success as a bool. Correction::Run
 * first picks the way: a touch-up by the software tables, no correction, the coil's loop or the
 * closed loop. Both loops and the watch after the tables go through SettleAndRevise, which waits
 * for a stable reading and lets ActOn turn the verdict into write-back passes or an error report.
 * Options, readings, wave type and timings are shared state reached through accessors, so the
 * order of the steps matters. Stop requests are looked for again between the long steps.
 */
#include "source/adjust/closed_loop.h"

#include <exception>

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/adjust/revise_steps.h"
#include "source/adjust/settling.h"
#include "source/adjust/wave_preparation.h"
#include "source/correction/reading_text.h"
#include "source/correction/software_tables.h"
#include "source/correction/stability_wait.h"
#include "source/error_texts.h"
#include "source/registers.h"
#include "source/sequence/range_steps.h"
#include "source/sequence/sequence_steps.h"
#include "source/waves/harmonics/harmonic_correction.h"
#include "source/write_back.h"
#include "stdmeter/families/a3/meter_constant.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

constexpr char kEndTimeTag[] = "adjust_ui_enhance_EndTime";

// An unreadable alarm state fails just as an alarm does; only Alarm::None lets RaiseHarmonics go
// on.
bool AlarmFreeAfterRise() {
    const Alarm alarm = CheckAlarm(error_text::kAlarmAfterRise, "readalarmState1", "HarmOutputAlarm");
    if (alarm == Alarm::Unreadable) return FailWith(error_text::kAlarmUnreadableAfterRise);
    if (alarm == Alarm::None) DebugLog("readalarmState1", kNoAlarm);
    return alarm == Alarm::None;
}

// One output's correction. Every step that can fail is false then, with its text in LastError.
class Correction {
public:
    Correction(const SourceCall& call, const Stopwatch& since_start)
        : call_(call), since_start_(since_start) {}

    // The order of the tests decides. A point the tables know is finished before a missing meter,
    // NoRevise or the coil options are looked at, and an uncorrectable output ends before any loop
    // could wait for it.
    bool Run() {
        if (UsesSoftwareTables()) {
            const bool known = IsReviseOK();
            DebugLog("SoftReviseActive", Cat(known));
            if (known) return TouchUpKnownPoint();
        }
        if (EndIfUncorrectable(call_)) {
            Timings().ReviseAfterStableTime = since_output_.Seconds();
            return End(true);
        }
        if (Options().NoRevise) return End(true);
        // Only coil mode 0 has a loop of its own. The other coil modes, like the meter tested
        // below, end uncorrected but successful.
        if (Options().RCoilEnable && Options().RCoilParaMode == 0) return CorrectCoilOutput();
        if (Options().RCoilEnable || Meter().IsVd6222D9) return EndWave(true);

        if (!Options().SoftReviseEnabled) Delay(Config().ReviseTime);
        return SourceCorrectsItself() ? CloseTheLoop() : EndWave(true);
    }

private:
    // How the wait and the write-back have gone.
    enum class Outcome { Corrected, LeftAsItIs, Failed };

    // Hands its argument through, so that a caller can log the elapsed time and return in one
    // statement.
    bool End(bool result) const {
        LogElapsed(kEndTimeTag, since_start_);
        return result;
    }

    // The next output is a sine again, unless the host says otherwise.
    bool EndWave(bool result) const {
        ReadStdConst_QK8672(std::string{Meter().StdMeterModel});
        Output().OutputParams.WaveType = kSineWave;
        return End(result);
    }

    // The tables know the set-points, but not what has become of the bench since: what their passes leave
    // must still pass the watch that any other output passes, or a dead one would be reported as corrected.
    bool HeldAfterTables() const {
        // Accept makes ActOn stop at a stable reading. With Revise it would enter RevisePass
        // again, which itself calls this method after the tables. LeftAsItIs does not count as
        // held.
        return SettleAndRevise(Loop::FirstEdition, Then::Accept) == Outcome::Corrected;
    }

    // Without a meter there is nothing to watch.
    bool TouchUpKnownPoint() const {
        WaitForSourceStableEnhance(MainMeter(), 3.0, CorrectionGrades());
        const TablePasses passes{.count = 6,
                                 .pause = 2.0,
                                 .grades = CorrectionGrades(),
                                 .limit = 0.065,
                                 .last_limit = 0.08,
                                 .heeds = Heeds::StopRequest};
        // Only a pass cut short fails here. Whatever else the tables report, the watch below
        // decides.
        if (ReviseByTables(call_, MainMeter(), passes) == TablesEnd::CutShort) {
            return FailWith(error_text::kInterrupted);
        }
        const bool watched = !Meter().StdMeterModel.empty();
        if (watched && !HeldAfterTables()) return false;
        // Asked once more after the watch, so that a stop seen by now is not reported as a
        // corrected output.
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        LogElapsed("adjust_ui_enhance_SoftRevise_EndTime", since_start_);
        // Must come after HeldAfterTables, whose SettleAndRevise writes its own time into this
        // field.
        Timings().ReviseBeforeStableTime = 0;
        Timings().ReviseAfterStableTime = since_output_.Seconds();
        return true;
    }

    // Anything but Failed is a success here, and it returns without EndWave, so the wave type is
    // put back to a sine only after a failure.
    bool CorrectCoilOutput() const {
        if (SettleAndRevise(Loop::Coil, Then::Revise) != Outcome::Failed) return true;
        CheckAlarm(error_text::kCoilAlarm, "readalarmState");
        return EndWave(false);
    }

    bool CloseTheLoop() const {
        const Stopwatch since_loop;
        const TransformerPasses transformer_passes;
        const Outcome outcome = SettleAndRevise(Loop::FirstEdition, Then::Revise);
        // Only a corrected output goes on to the three-wire and transformer steps. One left as it
        // is ends here as a success, a failed one as a failure.
        if (outcome != Outcome::Corrected) return outcome == Outcome::LeftAsItIs;
        if (!RestoreThreeWire(call_)) return false;
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        if (!transformer_passes.Run(call_, MeterInUse(), Heeds::StopRequest)) {
            // A stop can be what broke the passes off, so it is asked for first and gets its own
            // text.
            return call_.Stopped() ? FailWith(error_text::kInterrupted) : false;
        }
        Delay(1.2);
        LogElapsed("ReviseStableTime", since_loop);
        // This reading serves the log alone, so its time is spent only at log level 2.
        if (LogsLevel(2) && ReadMeter(MeterInUse(), 1)) {
            DebugLog("ReviseAfter", VoltsAndAmpsText(Meter().MeasuredData));
        }
        return call_.Stopped() ? FailWith(error_text::kInterrupted) : EndWave(true);
    }

    // The outcome starts as Failed, so an exception from the wait or the write-back leaves it that
    // way and becomes an error text instead of reaching the host. The time is recorded on either
    // path.
    Outcome SettleAndRevise(Loop loop, Then then) const {
        Outcome outcome = Outcome::Failed;
        try {
            TSerialPort* meter = loop == Loop::Coil ? MainMeter() : MeterInUse();
            outcome = ActOn(AwaitStableOutput(call_, meter, loop), loop, then);
        } catch (const std::exception& error) {
            // Leaves 124 bytes for the text put in front of the message.
            constexpr std::size_t kRoom = 900;  // of the host's 1024 bytes
            DebugLog("revise_exception", error.what());
            FailWith(error_text::kReviseException + LeftText(error.what(), kRoom));
        }
        Timings().ReviseBeforeStableTime = since_output_.Seconds();
        return outcome;
    }

    // Cases that break out end as Failed. NothingToCorrect counts as Corrected, so CloseTheLoop
    // still takes its later steps after it.
    Outcome ActOn(Settling settling, Loop loop, Then then) const {
        switch (settling) {
            case Settling::NothingToCorrect: return Outcome::Corrected;
            case Settling::Stable:
                if (then == Then::Accept) return Outcome::Corrected;
                if (loop == Loop::Coil ? ReviseCoilOutput() : RevisePasses()) return Outcome::Corrected;
                break;
            case Settling::Stopped: FailWith(error_text::kInterrupted); break;
            case Settling::MeterDead: FailWith(error_text::kMeterDead); break;
            case Settling::OffTarget: ReportOffTarget(loop); break;
            case Settling::NeverStable: return ReportNeverStable(loop);
        }
        return Outcome::Failed;
    }

    // The coil's loop logs its own time, the other one that of the whole call.
    const Stopwatch& ClockOf(Loop loop) const { return loop == Loop::Coil ? since_output_ : since_start_; }

    void ReportOffTarget(Loop loop) const {
        const bool coil = loop == Loop::Coil;
        FailWith(coil ? error_text::kCoilOffTarget : error_text::kOffTarget);
        CheckAlarm(coil ? error_text::kCoilAlarm : error_text::kAlarm,
                   coil ? "readRcAlarmState" : "readalarmState");
        GiveUpOutput();
        LogElapsed(coil ? "adjust_RC_EndTime" : kEndTimeTag, ClockOf(loop));
    }

    // Wave types 1 and 3 need not give a steady reading.
    Outcome ReportNeverStable(Loop loop) const {
        // An excused output gets no error text and is not given up; LeftAsItIs lets both loops
        // report success.
        const bool excused = IsOneOf(WaveType(), 1, 3);
        if (!excused) {
            FailWith(error_text::kNeverStable);
            DebugLog("alarm", "stablelevel=2");
            GiveUpOutput();
        }
        LogElapsed(kEndTimeTag, ClockOf(loop));
        return excused ? Outcome::LeftAsItIs : Outcome::Failed;
    }

    bool ReviseCoilOutput() const {
        // Looked at directly before the write-back, so that no correction is sent once a stop has
        // been seen.
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        return WrittenBack(call_, Source_ReviseBackRC(call_, Meter().MeasuredData));
    }

    // Correcting the harmonics moves the fundamental, so they get a second pass.
    bool RevisePasses() const { return RevisePass() && (!MeasuresHarmonicsAtOnce() || RevisePass()); }

    // One pass, with the special meters first: they return after their own write-back and never
    // reach the harmonics, the tables or ReviseTwice.
    bool RevisePass() const {
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        // A filled optional ends the pass whatever it holds, since the bool inside is the result
        // of the write-back. An empty one lets the ordinary pass go on.
        if (const std::optional<bool> partial = ReviseByPartialMeter(call_)) {
            return WrittenBack(call_, *partial);
        }
        if (Meter().StdMeterModel == "PS194U") {
            return WrittenBack(call_, Source_ReviseBackU(call_, Meter().MeasuredData));
        }
        if (MeasuresHarmonicsAtOnce()) {
            DebugLog("GLHarmOutputReviseType", "0");
            Delay(6.0);
            ReviseHarmonics(call_);
            // The harmonics have just moved the fundamental, so the output must settle again
            // before the steps below correct it.
            WaitForSourceStableEnhance(MeterInUse(), Config().HarmStableTime, CorrectionGrades(MeterInUse()));
        }
        SpareAnglesOf(wave_type_);
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        // Without tables the write-back must succeed. With them, a cut-short run is an
        // interruption, and a point left Outside must still pass the watch; any other end goes
        // straight on.
        if (!UsesSoftwareTables()) {
            if (!WrittenBack(call_, ReviseBack(call_))) return false;
        } else if (const TablesEnd end = ReviseByTables(
                       call_, MeterInUse(),
                       {.count = 6, .pause = 3.0, .grades = CorrectionGrades(), .heeds = Heeds::StopRequest});
                   end == TablesEnd::CutShort) {
            return FailWith(error_text::kInterrupted);
        } else if (end == TablesEnd::Outside && !HeldAfterTables()) {
            return false;
        }
        if (!ReviseTwice(call_, MeterInUse(), Heeds::StopRequest)) {
            return call_.Stopped() ? FailWith(error_text::kInterrupted) : false;
        }
        if (!IsOneOf(WaveType(), kSineWave, kDipWave)) AnnounceWaveToMeters();
        // The harmonics are raised only for a harmonic wave type on a source whose HarmOutputType
        // is 1. Every other output is finished here and counts as a success.
        return !InHarmWaveTypes(WaveType()) || SourceLink().HarmOutputType != 1 || RaiseHarmonics();
    }

    bool RaiseHarmonics() const {
        Source_RaiseHarmonics(call_);
        if (call_.Stopped()) return FailWith(error_text::kInterrupted);
        Delay(Config().HarmStableTime);
        if (LogsLevel(2)) {
            ReadMeter(MeterInUse(), 3);
            DebugLog("harmRiseAfter", VoltsAndAmpsText(Meter().MeasuredData));
        }
        if (!AlarmFreeAfterRise()) return false;
        // HarmReviseTime is used as a number of passes, not a duration. The alarm is read after
        // the rise and again after each pass: 3 passes mean 4 checks, 0 passes just the first one.
        for (int pass = 0; pass < Config().HarmReviseTime; ++pass) {
            Harm_ReviseSample(call_);
            if (!AlarmFreeAfterRise()) return false;
        }
        return true;
    }

    // Both references belong to the caller, so a Correction must not outlive them; CorrectOutput
    // uses it up within one expression.
    const SourceCall& call_;
    const Stopwatch& since_start_;
    // Starts when the object is built, after the output sequence, whereas since_start_ also covers
    // that sequence.
    Stopwatch since_output_;
    // Read once at construction: a later change of the wave type does not alter what RevisePass
    // gives to SpareAnglesOf.
    int wave_type_ = WaveType();
};

}  // namespace

bool CorrectOutput(const SourceCall& call, const Stopwatch& since_start) {
    return Correction{call, since_start}.Run();
}

bool EndIfUncorrectable(const SourceCall& call) {
    const bool no_meter = Meter().StdMeterModel.empty();
    if (!no_meter && WaveType() != kDipWave) return false;
    // With no meter to tell when the output is steady, a fixed wait takes its place. A dip on a
    // bench with a meter skips it.
    if (no_meter) Delay(2.0);
    Output().OutputParams.WaveType = kSineWave;
    ShowOutputOn(call);
    return true;
}

}  // namespace qkcom
