// The standard meter's ranges around an output, and when the output drops to zero for them.
#include <memory>

#include "foundation/serial/port_registry.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::QnMeter;
using Ranges = QnMeter::Ranges;
using Levels = std::vector<std::pair<double, double>>;

class OutputSequence : public OutputTest {
protected:
    QnMeter& WireQn() { return Wire<QnMeter>("QN8626C-77"); }

    // Ua and Ia of the set-points since the last call.
    Levels TakeLevels() const {
        Levels levels;
        // Taking the list also empties it, including writes other than set-points, so each call
        // covers only the outputs since the one before.
        for (const sim::RegisterWrite& write : std::exchange(source->writes, {})) {
            if (write.first != kSetPoint) continue;
            // In a set-point the voltages start at byte 2 with two bytes each, in hundredths, and
            // the currents at byte 8 with four bytes each, in ten-thousandths: 22000 is 220 V and
            // 50000 is 5 A.
            levels.emplace_back(sim::Number(write.data, 2, 2) / 100.0, sim::Number(write.data, 8, 4) / 1e4);
        }
        return levels;
    }

    // From the next set-point on.
    void SilenceMeterAfterSetPoint() const {
        // Ranges set before the set-point are still acknowledged; only what is asked of the meter
        // afterwards goes unanswered.
        source->OnChange([] { Com(kMeterCom).drop_requests = 1000; });
    }
};

// The meter gives 400000 pulses per kWh at 480 V and 100 A, and as many per second in every other range.
TEST_F(OutputSequence, ConstantFollowsTheRangesUpAndDownWithoutOverload) {
    std::vector<std::pair<Ranges, Ranges>> points{{{57.7, 0.01}, {60, 0.025}}, {{57.7, 0.1}, {60, 0.1}},
                                                  {{100, 0.3}, {120, 0.5}},    {{100, 1}, {120, 1}},
                                                  {{220, 1.5}, {240, 2.5}},    {{220, 10}, {240, 10}},
                                                  {{220, 20}, {240, 25}},      {{380, 100}, {480, 100}}};
    points.insert(points.end(), points.rbegin(), points.rend());
    // These points jump across many ranges at once, and from the first to the second the voltage
    // range falls while the current range grows. 60 A already needs the 100 A range.
    points.insert(points.end(), {{{380, 0.01}, {480, 0.025}},
                                 {{57.7, 100}, {60, 100}},
                                 {{57.7, 0.5}, {60, 0.5}},
                                 {{57.7, 60}, {60, 100}}});

    const QnMeter& meter = WireQn();
    source->gain_error = 0.005;
    source->settling_seconds = 1.5;
    for (const auto& [load, ranges] : points) {
        SCOPED_TRACE(testing::Message() << load.u << " V, " << load.i << " A");
        ASSERT_TRUE(Adjust(load.u, load.i));
        EXPECT_EQ(meter.PresentRanges(), ranges);
        // For 220 V and 1.5 A the ranges are 240 V and 2.5 A, so the constant is 400000 * 2 * 40 =
        // 32000000.
        EXPECT_DOUBLE_EQ(Meter().StdConst, 400000 * (480 / ranges.u) * (100 / ranges.i));
        // Checked after each point, so that a failure names the load that caused the overload.
        ASSERT_THAT(meter.overloads, IsEmpty());
    }
}

TEST_F(OutputSequence, DropsToZeroOnlyForWhatCannotChangeUnderLoad) {
    WireQn();
    ASSERT_TRUE(Adjust(220, 5));
    // The voltage stays in the 240 V range and only the current range grows, which may happen
    // under load. The extra parentheses in the expectations keep the commas within the braces from
    // splitting the macro's arguments.
    ASSERT_TRUE(Adjust(230, 10));
    EXPECT_EQ(TakeLevels(), (Levels{{220, 5}, {230, 10}}));

    // Going from 240 V to 120 V changes the voltage range, so voltage and current both go to zero
    // before the new set-point.
    ASSERT_TRUE(Adjust(100, 10));
    EXPECT_EQ(TakeLevels(), (Levels{{0, 0}, {100, 10}}));
    // Adjust_UI goes through zero even though the levels are the same as before.
    ASSERT_TRUE(Adjust_UI(1, 100, 10, 60, 0, 0, 100, 100, "H", "1.0", model.c_str(), kSourceCom));
    EXPECT_EQ(TakeLevels(), (Levels{{0, 0}, {100, 10}}));
    // Adjust_VA drops only the voltage and leaves the earlier 10 A flowing until the new
    // set-point.
    ASSERT_TRUE(Adjust_VA(1, 100, 8, 60, 0, 0, 100, 100, "H", "1.0", model.c_str(), kSourceCom));
    EXPECT_EQ(TakeLevels(), (Levels{{0, 10}, {100, 8}}));
    ASSERT_TRUE(Adjust_UI(1, 100, 20, 60, 0, 0, 100, 100, "H", "1.0", model.c_str(), kSourceCom));
    EXPECT_EQ(TakeLevels(), (Levels{{100, 0}, {100, 20}}));  // another current terminal
}

TEST_F(OutputSequence, GrowingRangesComeBeforeTheSetPointAndShrinkingOnesAfterIt) {
    const sim::Qk8622b& meter = Wire();
    ASSERT_TRUE(Adjust(57.7, 10));
    const std::size_t earlier = meter.range_changes.size();
    // Emptied so that the first entry is the first write of the second output.
    source->writes.clear();
    // The percentages give 220, 220 and 55 V with 5, 2.5 and 5 A. Against 57.7 V and 10 A, two
    // voltage ranges have to grow and all current ranges to shrink, while the third voltage range
    // stays at 60 V.
    ASSERT_TRUE(
        Adjust_UI2(1, 220, 5, 50, 0, 0, 100, 100, 25, 100, 50, 100, "H", "1.0", model.c_str(), kSourceCom));

    ASSERT_THAT(meter.range_changes, SizeIs(earlier + 2));
    const auto &before = meter.range_changes[earlier], &after = meter.range_changes.back();
    // The first change raises the voltages and keeps 10 A on all phases, because the old current
    // still flows.
    EXPECT_EQ(before.ranges, (sim::Qk8622b::Ranges{{240, 240, 60}, {10, 10, 10}}));
    EXPECT_EQ(after.ranges, (sim::Qk8622b::Ranges{{240, 240, 60}, {5, 2.5, 5}}));
    EXPECT_LT(before.time, source->writes.front().time);
    // The smaller current ranges may come only after the output has had two seconds to reach its
    // new level.
    EXPECT_GT(after.time, source->writes.front().time + 2);
}

TEST_F(OutputSequence, SameRangeHoldsForOneOutput) {
    const QnMeter& meter = WireQn();
    ASSERT_TRUE(Adjust(220, 5));
    const double constant = Meter().StdConst;
    Set_Standard_Meter_SameRange();
    // 1 A would normally get the 1 A range; the request keeps the 5 A range and its constant. It
    // is used up by this output, so the same call chooses the 1 A range afterwards.
    ASSERT_TRUE(Adjust(220, 1));
    EXPECT_EQ(meter.PresentRanges(), (Ranges{240, 5}));
    EXPECT_EQ(Meter().StdConst, constant);
    ASSERT_TRUE(Adjust(220, 1));
    EXPECT_EQ(meter.PresentRanges(), (Ranges{240, 1}));
}

TEST_F(OutputSequence, NextOutputDoesNotTrustASettingThatFailedOrWasCutShort) {
    QnMeter& meter = WireQn();
    ASSERT_TRUE(Adjust(220, 5));
    Com(kMeterCom).drop_requests = 1000;
    EXPECT_FALSE(AdjustNew(220, 10));
    EXPECT_EQ(LastError(), "信号源预置数据异常:setSTDMeterBeforeResult failed");
    // The larger range has to be set before the current rises, so the failure must leave the
    // source at the earlier 5 A.
    EXPECT_EQ(source->set_point.i[0], 5);
    Com(kMeterCom).drop_requests = 0;
    // The same load again has to set the range once more. If the failed 10 A setting counted as
    // done, the meter would stay at 5 A and be overloaded.
    ASSERT_TRUE(Adjust(220, 10));
    EXPECT_EQ(meter.PresentRanges(), (Ranges{240, 10}));
    EXPECT_THAT(meter.overloads, IsEmpty());

    // The voltage range has grown when the stop comes, and the current range is yet to shrink.
    const sim::Qk8622b& other = Wire();
    ASSERT_TRUE(Adjust(57.7, 10));
    Post(2, SourceTestStop);
    EXPECT_FALSE(Adjust(220, 1));
    // Makes sure that the stop fell between the two range changes; otherwise the last expectation
    // would prove nothing.
    ASSERT_EQ(other.ranges.u[0], 240);
    ASSERT_TRUE(Adjust(57.7, 10));
    EXPECT_EQ(other.ranges.u[0], 60);
}

TEST_F(OutputSequence, WiringModeComesBackAfterAChangeOfRange) {
    const QnMeter& meter = WireQn();
    // The steps change the wiring with and without a change of current range, so the code has to
    // be right in both cases.
    for (const auto& [wiring, amperes, code] :
         {std::tuple{1, 10, '0'}, {5, 5, '1'}, {1, 5, '0'}, {2, 2, '3'}, {1, 2, '0'}}) {
        ASSERT_TRUE(Adjust(wiring == 2 ? 380 : 220, amperes, wiring));
        EXPECT_EQ(meter.wiring_code, code) << wiring;
    }
}

TEST_F(OutputSequence, AShrinkingThreeWireOutputSetsItsRangesOnlyOnce) {
    QnMeter& meter = WireQn();
    ASSERT_TRUE(Adjust(100, 8, 2));
    // Forgets the settings of the first output, so that the list below belongs to the second
    // alone.
    meter.settings.clear();
    ASSERT_TRUE(Adjust(100, 4, 2));
    // The mode goes to 0 before the ranges and back to 3 after them, with each range set once.
    EXPECT_THAT(meter.settings, ElementsAre("MS0", "UB2", "IB04", "MS3"));
}

TEST_F(OutputSequence, RangeCheckAsksTheMeter) {
    Configure("Delay", "IFCheckGear", "1");
    QnMeter& meter = WireQn();
    ASSERT_TRUE(Adjust(220, 120));

    // It acknowledges, and stays where it is.
    int deaf_for = 1;
    Com(kMeterCom).AnswerWith([&](const sim::Bytes& request) {
        // The count falls only on a current range setting, since the right side of && is not
        // evaluated for other requests.
        if (request.starts_with("IB") && deaf_for-- > 0) meter.current_code = 0;
        return sim::Bytes{};
    });
    // One ignored setting is made good: the check finds the old range, and setting it again
    // succeeds. With 1000 ignored settings below, the output has to give up instead.
    ASSERT_TRUE(Adjust(220, 50));
    EXPECT_EQ(meter.PresentRanges(), (Ranges{240, 50}));

    deaf_for = 1000;
    EXPECT_FALSE(AdjustNew(220, 25));
    EXPECT_EQ(LastError(), "检查设置失败");
}

// Each fault strikes at a different point, and the expected text shows which step reported it. The
// output before the fault gives the meter ranges to change: from 10 A to 5 A the current range
// shrinks, which is done after the set-point, so a meter silenced there fails that step.
TEST_F(OutputSequence, SecondEditionKeepsTheSequencesOwnText) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { source->refused = {kSetPoint}; }, "信号源输出失败"},
        {[&] { SilenceMeterAfterSetPoint(); }, "档位设置失败"},
        {[&] { source->OnChange([] { Post(2.1, SourceTestStop); }); }, "实验停止"},
        {[&] { Post(0, SourceTestStop); }, "信号源预置数据异常:test stop"},
        {[&] {
             Set_VoltPara(1, 1, 1, 1, 50, 1);
             source->refused = {0x0122};
         },
         "信号源输出失败"},
    };
    for (const auto& [fault, error] : cases) {
        WireQn();
        ASSERT_TRUE(Adjust(220, 10));
        fault();
        EXPECT_FALSE(AdjustNew(220, 5, 5));
        EXPECT_EQ(LastError(), error);
    }
    // Holds for the last case: the refused write to 0x0122 comes before the set-point, so the
    // source keeps its 10 A.
    EXPECT_EQ(source->set_point.i[0], 10);
}

TEST_F(OutputSequence, SecondMeterGetsItsRangesToo) {
    WireQn();
    // Both meters measure the same source, each on a line of its own.
    const QnMeter& second = Com(6).Add<QnMeter>(*source);
    ASSERT_TRUE(Adjust(220, 5));
    Ports().StdMeterIndex = 1;
    // Selecting the second meter is not enough: until its port is set up, an output fails rather
    // than falling back on the first meter.
    EXPECT_FALSE(Adjust(220, 5));
    EXPECT_EQ(LastError(), "副标准表参数未初始化");

    ASSERT_TRUE(StdMeter_InitPort(Ports().StdMeterPort[1], "QN8626C-77", 6));
    ASSERT_TRUE(Adjust(220, 5));
    EXPECT_EQ(second.PresentRanges(), (Ranges{240, 5}));
}

// On a bench of two lines the host may output before it first talks to the error units: the lamp lights as
// soon as their line is known.
TEST_F(OutputSequence, LampLightsOnTheErrorUnitsLineWhicheverComesFirst) {
    Wire();
    model = "QK8622B,4";
    sim::Line& bus = Com(kBusCom);
    ASSERT_TRUE(Adjust());
    // The output succeeds although the lamp cannot be reached yet, and nothing is sent on a line
    // not yet known.
    EXPECT_THAT(bus.TakeSent(), IsEmpty());

    TextBuffer text;
    // This read makes the line known. Its own traffic is thrown away next, so that only the lamp's
    // frame is left to find.
    Clock_Test_Read(text, kBusCom);
    bus.TakeSent();
    ASSERT_TRUE(Adjust(230));
    EXPECT_THAT(bus.TakeSent(), Contains(HasSubstr("01 41 07 33 32 65 17")));
    ASSERT_TRUE(Power_Off(kSourceCom));
    EXPECT_THAT(bus.TakeSent(), Contains(HasSubstr("01 41 07 33 31 64 17")));
}

// With transformer ratios every live set-point is announced on the lamp first. A lamp that is only recorded
// as showing the output, and did not hear it, is told again before the next output rises.
TEST_F(OutputSequence, TheLampHearsTheWarningBeforeTheOutputRises) {
    const struct {
        const char* name;
        std::function<void()> lamp_missed_it;
    } cases[] = {
        {"its frame was lost",
         [this] {
             ASSERT_TRUE(Adjust(57.7));
             ASSERT_TRUE(Power_Off(kSourceCom));  // the lamp has answered to "off"
             Com(kBusCom).drop_requests = 1000;
             ASSERT_TRUE(Adjust(100));
             Com(kBusCom).drop_requests = 0;
         }},
        {"it was asked on the source's line",
         [this] {
             model = "QK8622B,4";
             ASSERT_TRUE(Adjust(100));
             TextBuffer text;
             Clock_Test_Read(text, kBusCom);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wire();
        ASSERT_TRUE(Set_HMC_2011(1, 1, 1, 1, 1, 1, 1, 1));
        // A fatal assertion in here leaves only the lambda, not the test. The state check that
        // follows confirms the starting point: recorded as on, whatever the lamp heard.
        c.lamp_missed_it();
        ASSERT_EQ(GetAlarmLedState(), 2);

        const double start = sim::Seconds();
        ASSERT_TRUE(Adjust(230));
        // Searches from the start time, since the writes of the preparation are still in the list.
        const auto set_point = std::ranges::find_if(source->writes, [&](const sim::RegisterWrite& write) {
            return write.time >= start && write.first == kSetPoint;
        });
        ASSERT_NE(set_point, source->writes.end());
        const auto warning = std::ranges::find_if(Com(kBusCom).writes, [&](const sim::Transmission& write) {
            return write.time >= start && Spell(write.bytes).ends_with("01 41 07 33 32 65 17");
        });
        ASSERT_NE(warning, Com(kBusCom).writes.end());
        EXPECT_LT(warning->time, set_point->time);
    }
}

// Whatever output the host asks for, and however, the lamp hears "on" before the terminals go live, and a
// host that polls the lamp's state while they are live never sees "off".
TEST_F(OutputSequence, EveryLiveOutputIsWarnedOfFirst) {
    // Finds the 18 bytes that hold three voltages of two bytes and three currents of four. They
    // start at byte 2 in a set-point and at byte 4 in a long write to register 0; an offset of 0
    // marks a write without levels. One byte other than zero makes it live.
    const auto is_live = [](const sim::RegisterWrite& write) {
        const std::size_t from = write.first == kSetPoint                      ? 2
                                 : write.first == 0 && write.data.size() >= 34 ? 4
                                                                               : 0;
        return from != 0 && write.data.substr(from, 18) != sim::Bytes(18, 0);
    };
    const struct {
        const char* name;
        std::function<bool()> output;
    } cases[] = {
        {"Adjust_UI_New", [this] { return AdjustNew(100, 1); }},
        {"Adjust_UI2_New",
         [this] {
             return Adjust_UI2_New(1, 100, 1, 50, 0, 0, 100, 100, 100, 100, 100, 100, "H", "0.5L",
                                   model.c_str(), kSourceCom);
         }},
        {"Adjust_CUST_New",
         [this] {
             return Adjust_CUST_New(1, 50, 100, 100, 100, 1, 1, 1, 120, 240, 60, 60, 60, model.c_str(),
                                    kSourceCom);
         }},
        {"without correction",
         [this] {
             Set_NoRevise(1);
             return Adjust(100, 1);
         }},
        {"corrected", [this] { return Adjust(220, 5); }},
        {"paused before the set-point",
         [this] {
             // The pause is posted without delay, so it runs within the output but ahead of the
             // set-point.
             Post(0, [] { EXPECT_TRUE(Power_Pause(kSourceCom)); });
             return AdjustNew(220, 5);
         }},
        {"by the source's own meter",
         [] {
             TextBuffer text;
             Clock_Test_Read(text, kBusCom);  // the lamp's line is known
             return AdjustSourceInsideWithStdMeter(1, 0, 50, 220, 220, 220, 5, 5, 5, 60, 60, 60, 120, 240, 0,
                                                   0, kSourceCom);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wire();
        // Starting from a recorded "off" means that a state of 2 can come only from the output
        // under test.
        ASSERT_TRUE(Power_Off(kSourceCom));
        ASSERT_EQ(GetAlarmLedState(), 1);
        const double start = sim::Seconds();

        std::vector<int> seen;  // by a host's display, every 0.25 s while the terminals are live
        // A poll may still be pending when its case ends. It holds its own share of this flag,
        // finds it false and returns before it touches the case's local variables, which are gone
        // by then.
        const auto polling = std::make_shared<bool>(true);
        std::function<void()> poll = [&, polling] {
            if (!*polling) return;
            const sim::Quantities output = source->Output();
            if (std::ranges::any_of(output.u, [](double u) { return u != 0; }) ||
                std::ranges::any_of(output.i, [](double i) { return i != 0; })) {
                seen.push_back(GetAlarmLedState());
            }
            Post(0.25, poll);
        };
        Post(0, poll);
        EXPECT_TRUE(c.output());
        *polling = false;

        // Each() also accepts an empty list; that the output went live at all is checked through
        // the source's writes below.
        EXPECT_THAT(seen, Each(2));
        EXPECT_EQ(GetAlarmLedState(), 2);
        EXPECT_EQ(FileText("ParaState.ini"), "[BenchPara]\r\nRunstate=2\r\n");
        const auto rise = std::ranges::find_if(source->writes, [&](const sim::RegisterWrite& write) {
            return write.time >= start && is_live(write);
        });
        const auto warning = std::ranges::find_if(Com(kBusCom).writes, [&](const sim::Transmission& write) {
            return write.time >= start && Spell(write.bytes).ends_with("01 41 07 33 32 65 17");
        });
        // Reports without leaving the test, so the remaining cases still run, and keeps the end
        // iterators from being dereferenced.
        if (rise == source->writes.end() || warning == Com(kBusCom).writes.end()) {
            ADD_FAILURE() << "no live output, or no warning";
        } else {
            EXPECT_LT(warning->time, rise->time);
        }
    }
}

// The lamp's all-clear is a promise that the terminals are dead: it waits for the source to take the zero.
TEST_F(OutputSequence, ARefusedZeroLeavesTheLampShowingTheOutput) {
    Wire();
    ASSERT_TRUE(Adjust());
    // Removes the frames of the lighting, so that the checks below see only what the switch-off
    // sends.
    Com(kBusCom).TakeSent();
    // Zero is sent to the same register as any other set-point, so this refuses the switch-off as
    // well.
    source->refused = {kSetPoint};
    EXPECT_FALSE(Power_Off(kSourceCom));
    EXPECT_THAT(Com(kBusCom).TakeSent(), Not(Contains(HasSubstr("33 31 64 17"))));
    EXPECT_EQ(GetAlarmLedState(), 2);
    EXPECT_EQ(FileText("ParaState.ini"), "[BenchPara]\r\nRunstate=2\r\n");

    source->refused = {};
    EXPECT_TRUE(Power_Off(kSourceCom));
    EXPECT_THAT(Com(kBusCom).TakeSent(), ElementsAre(HasSubstr("01 41 07 33 31 64 17")));
    EXPECT_EQ(GetAlarmLedState(), 1);
}

// A lamp that has once answered is asked three times over for every change; the terminals must not stay live
// meanwhile, whoever switches them off. Nor may the zero wait behind a lamp that already shows the output, as
// when the port-name switch-off first drops the voltages.
TEST_F(OutputSequence, TheZeroGoesOutBeforeTheLampHears) {
    const auto is_zero = [](const sim::RegisterWrite& write) {
        return write.first == kSetPoint && write.data.substr(2, 18) == sim::Bytes(18, 0);
    };
    // Stays empty where no host call switches off, as with the source's alarm, and the time limit
    // is then not checked.
    std::optional<double> called;  // when the host asked for the switch-off
    const auto call = [&](const std::function<void()>& switch_off) {
        called = sim::Seconds();
        switch_off();
    };
    const struct {
        const char* name;
        std::function<void()> switch_off;
    } cases[] = {
        {"Power_Off", [&] { call([] { Power_Off(kSourceCom); }); }},
        {"by port name", [&] { call([] { SourceClear_Fun("COM3"); }); }},
        {"by port name in an output's wait",
         [&] {
             // Three seconds in, the output is still waiting for its level, so the switch-off runs
             // inside Adjust, which then has to fail.
             Post(3, [&] { call([] { SourceClear_Fun("COM3"); }); });
             EXPECT_FALSE(Adjust(230));
         }},
        {"stop in an output's wait",
         [&] {
             Post(3, [&] { call([] { Power_Off(kSourceCom); }); });
             EXPECT_FALSE(Adjust(230));
         }},
        {"source alarm",
         [this] {
             // Only 23 V of the 230 V arrive and the source reports an alarm, so the output has to
             // switch itself off.
             source->gain_error = -0.9;
             source->registers[sim::Source::kAlarmRegister] = 0x0100;
             EXPECT_FALSE(Adjust(230));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wire();
        ASSERT_TRUE(Adjust());
        // The lamp has answered the first output and falls silent only now, so every frame to it
        // is waited for in vain; a zero sent after those attempts would be late.
        Com(kBusCom).drop_requests = 1000;
        const double start = sim::Seconds();
        called.reset();
        c.switch_off();

        const auto zero = std::ranges::find_if(source->writes, [&](const sim::RegisterWrite& write) {
            return write.time >= start && is_zero(write);
        });
        ASSERT_NE(zero, source->writes.end());
        if (called) {
            EXPECT_LT(zero->time - *called, 0.3) << "its own range reads come first";
        }
        std::vector<double> lamp_frames;
        for (const sim::Transmission& write : Com(kBusCom).writes) {
            if (write.time >= start && Spell(write.bytes).ends_with("01 41 07 33 31 64 17")) {
                lamp_frames.push_back(write.time);
            }
        }
        // Needed because the next check would also pass without any frame. Together they demand
        // that the lamp is told, and that even the first attempt follows the zero.
        EXPECT_THAT(lamp_frames, Not(IsEmpty()));
        EXPECT_THAT(lamp_frames, Each(testing::Gt(zero->time)));
    }
}

}  // namespace
}  // namespace qkcom
