// Power_Off and Power_Pause from the host's message handler, in every wait of the calls that they interrupt.
#include <limits>
#include <set>

#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::Source;

constexpr double kReplyDelay = 0.02;

// GetLost drops the reply to every other write, so that a stop also meets calls that are about to
// repeat a frame.
enum class Acknowledgements { Arrive, GetLost };

// Sweeps a stop through whole calls: Waits() runs a scenario undisturbed and collects the moments
// at which it waits, then Sweep() repeats it once for each moment with the handler posted there.
// This holds only if each run of a scenario takes the same course, so SetUpBench() must rebuild
// everything that a run can change.
class Stop : public OutputTest {
protected:
    // `before` brings the bench into the state that the call needs and is not timed; `call` is
    // what gets interrupted. `flags` goes to Wire().
    struct Scenario {
        const char* name;
        std::function<void()> before, call;
        int flags = 0;
    };

    std::vector<Scenario> Scenarios() {
        const auto live = [this] { AdjustNew(57.7, 10); };
        const auto adjust = [this] { Adjust(); };
        const auto add_qn_meter = [this] { Com(kSourceCom).Add<sim::QnMeter>(*source); };
        const auto by_port_name = [] {
            OutPutData_gSub(1, 0, "COM3", 5, 0, 0, 220, 5, 50, "IABC", 100, "1.0", 0, 0, 0, 0);
        };
        constexpr int kRaisesHarmonics = 0x0100;
        return {
            {"first output", [] {}, adjust},
            {"voltage drop", live,
             [this] { Adjust_VA(2, 100, 1, 50, 0, 0, 100, 100, "H", "1.0", model.c_str(), kSourceCom); }},
            {"no current", live,
             [this] {
                 Adjust_UI_New(1, 220, 0, 50, 0, 0, 100, 100, "120,240", "0,0,0", model.c_str(), kSourceCom);
             }},
            {"tables", [] { SetSoftwareReviseMode(1); }, adjust},
            {"second edition's tables",
             [=] {
                 // The output comes on before the table mode is set, so the call under test
                 // changes an output that is already live.
                 live();
                 SetSoftwareReviseMode(1);
             },
             [] { Adjust_Revise_New(); }},
            {"coil", [] { SetRCoilPara(1, 1, 500, 100, 400); }, adjust},
            {"dip", [] { Set_VoltPara(1, 1, 1, 1, 50, 1); }, adjust},
            {"harmonics", [] { SetHarmValue2019(0, 3, 5, 0); }, adjust, kRaisesHarmonics},
            {"synthesised wave", [] { SetHarmValue("U", 3, 5, 0); }, [this] { AdjustNew(); }},
            {"dynamic load", [] { SetDynamicLoad(10, 300); }, adjust, kRaisesHarmonics},
            {"change to a dynamic load", live, [] { setDynamicLoadAfterSourceRise(10, 300); }},
            {"change to harmonics",
             [=] {
                 live();
                 SetHarmValue2019(0, 3, 5, 0);
             },
             [this] { HarmOutput(model.c_str(), kSourceCom); }, kRaisesHarmonics},
            {"inside", [] {},
             [] {
                 AdjustSourceInsideWithStdMeter(1, 0, 50, 9, 9, 9, 1, 1, 1, 0, 0, 0, 120, 240, 1, 0,
                                                kSourceCom);
             }},
            {"dip sequence", live, [] { VFall_Start(1, 1, 1, 1, 50, 1, 0, 0, kSourceCom); }},
            {"output by port name", add_qn_meter, by_port_name},
            {"pause by port name",
             [=] {
                 // The first output belongs to the preparation, so that the sweep covers the waits
                 // of the pause alone.
                 add_qn_meter();
                 by_port_name();
             },
             [] { Source_Pause_gSub("COM3"); }},
            {"pause", live, [] { Power_Pause(kSourceCom); }},
        };
    }

    void SetUpBench(const Scenario& scenario, Acknowledgements acknowledgements) {
        // Tables and marks left by an earlier run would turn a new load point into a known one,
        // and the moments measured by Waits() would no longer fit.
        std::filesystem::remove_all(Path("SoftwareRevise"));
        Wire("QK8622B", Source::kWithFlags, scenario.flags);
        source->gain_error = 0.005;
        scenario.before();
        // Set after the preparation, so only the call under test has to wait for its replies.
        Com(kSourceCom).reply_delay = kReplyDelay;
        if (acknowledgements == Acknowledgements::Arrive) return;

        // Every write needs a second try.
        Com(kSourceCom).AnswerWith([lose = false](const sim::Bytes& request) mutable {
            // The flag flips only on a write, thanks to the short circuit: the first write turns
            // it true and loses its reply, the second turns it false and is answered, and so on.
            // The stop's own writes on this port take part in the alternation.
            if (sim::AfterPreamble(request).starts_with(Hex("B1 10")) && (lose = !lose)) {
                Com(kSourceCom).drop_replies = 1;
            }
            return sim::Bytes{};
        });
    }

    // A moment in each wait of the undisturbed call: for a reply of the source or the lamp, for the next try,
    // and between any two frames that are not sent back to back.
    std::set<double> Waits(const Scenario& scenario, Acknowledgements acknowledgements) {
        SetUpBench(scenario, acknowledgements);
        const double start = sim::Seconds();
        scenario.call();
        const double end = sim::Seconds() - start;
        // The end counts as a frame, so a wait after the last write gets its moment too. Zero is
        // in the moments from the start, for a stop that is due as soon as the call first waits.
        std::set<double> frames{0, end}, moments{0};
        for (const int port : {kSourceCom, kMeterCom, kBusCom}) {
            for (const sim::Transmission& write : Com(port).writes) {
                if (write.time < start) continue;
                frames.insert(write.time - start);
                // The meter's polls only divide the time into gaps; a stop right at a write is
                // tried for the source and the bus.
                if (port != kMeterCom) moments.insert(write.time - start);
            }
        }
        for (auto frame = std::next(frames.begin()); frame != frames.end(); ++frame) {
            // A reply takes 0.02 s, so a gap above 0.04 s holds a wait besides the one for the
            // reply. With frames at 0.50 and 0.70 the moment is 0.68, after the reply and just
            // before the next frame; frames 0.03 apart add none.
            if (*frame - *std::prev(frame) > 2 * kReplyDelay) moments.insert(*frame - kReplyDelay);
        }
        // At the very end the call may already have returned, and the handler would not run inside
        // it.
        moments.erase(end);
        return moments;
    }

    // Nothing may be written once `handler` has returned, but for the amplifier's limits and a set-point of
    // zero.
    void Sweep(const Scenario& scenario, Acknowledgements acknowledgements,
               const std::function<void()>& handler) {
        for (const double moment : Waits(scenario, acknowledgements)) {
            SCOPED_TRACE(testing::Message() << scenario.name << " at " << moment);
            SetUpBench(scenario, acknowledgements);
            bool handled = false;
            Post(moment, [&] {
                handler();
                // Cleared last, so the handler's own frames do not count and whatever is found
                // below comes from the interrupted call.
                source->writes.clear();
                handled = true;
            });
            scenario.call();
            // Without this, a moment that the call never reached would pass with nothing tested.
            ASSERT_TRUE(handled);
            for (const sim::RegisterWrite& write : source->writes) {
                if (write.first == 0x0094 || write.first == 0x0098) continue;
                ASSERT_EQ(write.first, kSetPoint);
                // The first two bytes may hold anything, but the 18 after them must be zero. A
                // write to any other register has already failed above.
                ASSERT_EQ(write.data.substr(2, 18), sim::Bytes(18, '\0'));
            }
        }
    }

    void PowerOff() const {
        EXPECT_TRUE(Power_Off(kSourceCom));
        EXPECT_TRUE(IsOff());
    }
};

TEST_F(Stop, PowerOffIsFinalInEveryWait) {
    for (const Scenario& scenario : Scenarios()) {
        Sweep(scenario, Acknowledgements::Arrive, [&] { PowerOff(); });
    }
}

TEST_F(Stop, PowerOffIsFinalWhenAcknowledgementsGetLost) {
    for (const Scenario& scenario : Scenarios()) {
        Sweep(scenario, Acknowledgements::GetLost, [&] { PowerOff(); });
    }
}

// The host's stop request leaves the terminals as they are, but the first edition must end at once and say
// so.
TEST_F(Stop, AStopRequestEndsTheFirstEditionInEveryWait) {
    const auto tables = [this] {
        SetSoftwareReviseMode(1);
        // The set-point is forced back to 5.1 A after each change, against the 5 A asked for, so
        // no correction brings the current closer and the passes go on to their limit.
        source->OnChange([this] { source->set_point.i = {5.1, 5.1, 5.1}; });  // a source that does not follow
    };
    const Scenario scenarios[] = {
        {"every table pass", tables, [this] { Adjust(); }},
        {"a known load point", [&] { tables(), MarkLoadPoint(); }, [this] { Adjust(); }},
        {"transformer passes", [] { Set_HMC_New(1); }, [this] { Adjust(); }},
        {"three-wire ranges", [] {}, [this] { Adjust(100, 5, 2); }},
    };
    for (const Scenario& scenario : scenarios) {
        // Sweep() does not fit here: it demands a zero set-point, while this stop leaves the
        // output on. Only the reported error is checked.
        for (const double moment : Waits(scenario, Acknowledgements::Arrive)) {
            SCOPED_TRACE(testing::Message() << scenario.name << " at " << moment);
            SetUpBench(scenario, Acknowledgements::Arrive);
            Post(moment, SourceTestStop);
            scenario.call();
            EXPECT_EQ(LastError(), "中断执行");
        }
    }
}

TEST_F(Stop, SourceClearIsAsFinalAsPowerOff) {
    Sweep(Scenarios().front(), Acknowledgements::GetLost, [&] {
        EXPECT_EQ(SourceClear_Fun("COM3"), -1);
        EXPECT_TRUE(IsOff());
    });
}

TEST_F(Stop, AnotherOutputDoesNotReviveTheInterruptedOne) {
    Sweep(Scenarios().front(), Acknowledgements::GetLost, [&] {
        PowerOff();
        // The new output clears the off state, so the interrupted call cannot rely on IsOff() to
        // learn that it was stopped. Its 220 V frame, sent again now, would fail the sweep.
        EXPECT_TRUE(AdjustNew(10, 0.1));
    });

    // Nor has the interrupted call left its voltage in the set-point, for a pause to send.
    Wire();
    Post(0.9, [&] {
        PowerOff();
        AdjustNew(10, 0.1);
    });
    EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 120, 100, "H", "1.0", model.c_str(), kSourceCom));
    EXPECT_EQ(LastError(), "中断执行");
    EXPECT_TRUE(Power_Pause(kSourceCom));
    // A pause keeps the voltage and drops the current, so it shows which voltage is remembered: 10
    // from the newer output, not 220 from the interrupted one.
    EXPECT_EQ(source->set_point.u[0], 10);
}

TEST_F(Stop, ARetryDoesNotUndoAPause) {
    for (const bool tables : {false, true}) {
        Wire();
        SetSoftwareReviseMode(tables);
        Com(kSourceCom).reply_delay = kReplyDelay;
        Com(kSourceCom).AnswerWith([&, posted = false](const sim::Bytes&) mutable {
            // The off state is tested first, so the single pause is not spent on requests sent
            // before the output counts as on. It then runs while the call waits for that request's
            // reply, and a repeat of the old frame would bring the current back.
            if (!IsOff() && !std::exchange(posted, true)) {
                Post(0, [] { EXPECT_TRUE(Power_Pause(kSourceCom)); });
            }
            return sim::Bytes{};
        });
        EXPECT_TRUE(Adjust());
        EXPECT_THAT(source->set_point.u, Each(220));
        EXPECT_THAT(source->set_point.i, Each(0));
    }
}

// On a half-duplex line the stop's frame collides with the reply that the interrupted call is waiting for.
TEST_F(Stop, ALateReplyDoesNotPassForTheStopsAcknowledgement) {
    for (const auto stop : {Power_Off, Power_Pause}) {
        for (const int interrupted : {kSetPoint, kWriteBack}) {
            // With one frame lost, the stop must notice and send again: it returns true and the
            // current is 0. With 1000 lost, no try gets through: it must return false while 5 A
            // still flow. Taking the late reply for its own would make it return true in both
            // cases.
            for (const int lost_frames : {1, 1000}) {
                SCOPED_TRACE(testing::Message() << "register " << interrupted << ", lost " << lost_frames);
                Wire();
                Com(kSourceCom).reply_delay = kReplyDelay;
                bool posted = false;
                Com(kSourceCom).AnswerWith([&](const sim::Bytes&) {
                    // Waits until the register under test has been written, then posts the stop
                    // once, so that it runs while that write's reply is still due.
                    if (LastWrite(interrupted).empty() || std::exchange(posted, true)) return sim::Bytes{};
                    Post(0, [&] {
                        Com(kSourceCom).drop_requests = lost_frames;
                        EXPECT_EQ(stop(kSourceCom), lost_frames == 1);
                        EXPECT_THAT(source->set_point.i, Each(lost_frames == 1 ? 0 : 5));
                    });
                    return sim::Bytes{};
                });
                Adjust();
                ASSERT_TRUE(posted);
            }
        }
    }
}

TEST_F(Stop, AStopThatInterruptsNoReplyWritesOnce) {
    Wire();
    ASSERT_TRUE(Adjust());
    source->writes.clear();
    Post(1, [&] { PowerOff(); });
    EXPECT_TRUE(Power_Pause(kSourceCom));
    // The pause takes 1.5 s, so the off at 1 s falls after its frame has been acknowledged. One
    // write belongs to the pause and one to the off; a third would be a needless repeat.
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kSetPoint));
}

TEST_F(Stop, ARefusedRequestCannotKeepTheOutputOn) {
    Wire();
    ASSERT_TRUE(Adjust());
    // The refused request leaves the earlier output running, and the clear must still be able to
    // switch it off.
    ASSERT_FALSE(Adjust(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_FALSE(IsOff());
    SourceClear_Fun(("COM" + std::to_string(kSourceCom)).c_str());
    EXPECT_TRUE(IsOff());
}

TEST_F(Stop, PauseAndOffReportTheirWrite) {
    Wire();
    EXPECT_TRUE(Power_Pause(kMissingCom));
    ASSERT_TRUE(Adjust());
    // The same missing port gave true before there was any output; now that one is on, a pause
    // that cannot be written must say so.
    EXPECT_FALSE(Power_Pause(kMissingCom));
    EXPECT_FALSE(Power_Off(kMissingCom));

    source->refused = {kSetPoint};
    EXPECT_FALSE(Power_Pause(kSourceCom));
    EXPECT_FALSE(Power_Off(kSourceCom));

    source->refused = {};
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(Power_Pause(kSourceCom)); }), 1.5, 0.02);
    EXPECT_TRUE(IsOff());
    EXPECT_EQ(GetAlarmLedState(), 1);
}

}  // namespace
}  // namespace qkcom
