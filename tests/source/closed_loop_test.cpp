// The correction of an output against the standard meter, in both editions, and how it fails.
#include <cmath>
#include <regex>

#include "foundation/text/text.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::QnMeter;
using sim::Source;

// Zeros written to these two registers lift the amplifier's limits; the current's takes four
// bytes, the voltage's two.
constexpr int kMaxI = 0x0094;
constexpr int kMaxU = 0x0098;
constexpr int kRaisesHarmonics = 0x0100;
constexpr int kLampAlarm = 3;

class ClosedLoop : public OutputTest {
protected:
    // Sets errors that an uncorrected output shows clearly: 0.5 % of 220 V is 1.1 V, ten times
    // what a test at 0.05 % lets pass. The settling time makes a reading taken too early show the
    // ramp and not its end.
    void Detune() const {
        source->gain_error = 0.005;
        source->angle_error = 0.3;
        source->settling_seconds = 3;
    }

    // In percent, on phase A.
    void ExpectWithin(double percent, double volts, double amperes, double degrees) const {
        const sim::Quantities output = source->Output();
        // Tolerances shrink with the value: 0.05 % of 220 V is 0.11 V, and an expected 0 V allows
        // no departure at all. The angle has a fixed one in degrees.
        EXPECT_NEAR(output.u[0], volts, volts * percent / 100);
        EXPECT_NEAR(output.i[0], amperes, amperes * percent / 100);
        EXPECT_NEAR(output.phi[0], degrees, 0.02);
    }

    // It comes with the first set-point, when the meter's ranges are set.
    void WithTheSetPoint(std::function<void()> fault) const {
        // The source calls its listeners after every write, so the fault strikes at the first
        // write of any kind; `done` lives in the lambda, which must be mutable, and keeps later
        // writes from striking again.
        source->OnChange([fault, done = false]() mutable {
            if (!std::exchange(done, true)) fault();
        });
    }

    // Leaves a tenth of the output, 22 V of 220 V. With 0 as the alarm the source collapses
    // without saying so, and the loop has to find it in the meter's readings alone.
    void Collapse(int alarm) const {
        source->gain_error = -0.9;
        source->registers[Source::kAlarmRegister] = alarm;
    }
};

TEST_F(ClosedLoop, BothEditionsCorrectASourceThatIsHalfAPercentOff) {
    // Wiring 2 takes the voltage between two lines, so 220 V stands for 220 / √3 = 127.017 V at
    // each phase, and the meter must end in its three-wire code, '3'.
    const struct {
        int wiring;
        double amperes, phase_volts;
        char final_wiring;
    } cases[] = {{1, 5, 220, '0'}, {2, 5, 127.017, '3'}, {0, 0.05, 220, '0'}};
    for (const bool in_two_calls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "wiring " << c.wiring << ", in two calls " << in_two_calls);
            const QnMeter& meter = Wire<QnMeter>("QN8626C-77");
            Detune();
            if (in_two_calls) {
                ASSERT_TRUE(AdjustNew(220, c.amperes, c.wiring));
                EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint));
            }
            ASSERT_TRUE(in_two_calls ? Adjust_Revise_New() : Adjust(220, c.amperes, c.wiring));
            ExpectWithin(0.05, c.phase_volts, c.amperes, 60);
            EXPECT_EQ(meter.wiring_code, c.final_wiring);
            EXPECT_EQ(GetAlarmLedState(), 2);
            EXPECT_EQ(LastError(), "");
        }
    }
}

TEST_F(ClosedLoop, TheQk8622bEndsInTheRangesAndTheWiringOfEachOutput) {
    const struct {
        int wiring;
        double volts, amperes, phase_volts, volt_range, current_range;
        int phase_mode;
    } cases[] = {{1, 220, 5, 220, 240, 5, 0}, {2, 100, 1, 57.735, 120, 1, 4}, {0, 220, 50, 220, 240, 50, 0}};
    // One meter serves the three cases, so each output has to change the ranges that the one
    // before it left behind.
    const sim::Qk8622b& meter = Wire();
    Detune();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wiring);
        ASSERT_TRUE(Adjust(c.volts, c.amperes, c.wiring)) << LastError();
        ExpectWithin(0.05, c.phase_volts, c.amperes, 60);
        EXPECT_EQ(meter.ranges.u[0], c.volt_range);
        EXPECT_EQ(meter.ranges.i[0], c.current_range);
        EXPECT_EQ(meter.ranges.phase_mode, c.phase_mode);
        // `TakeSent` moves its mark on, so a command from an earlier case cannot satisfy a later
        // one.
        EXPECT_THAT(Com(kMeterCom).TakeSent(), testing::Contains("A3 01 05 C0 27 00 01 E8"));
    }
}

TEST_F(ClosedLoop, FloatsGoToASourceThatTakesThem) {
    Configure("System", "EnvelopeDefaultKey", Source::kFirmwareKey);
    Wire("QK8622B", Source::kEnveloped, 0x0010);
    Detune();
    ASSERT_TRUE(Adjust());
    ExpectWithin(0.01, 220, 5, 60);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, 0x0156));

    SetForceFloatReviseMode(1);
    // A source that refuses `kWriteBack` in this mode fails the output, and nothing follows at
    // 0x0156.
    source->refused = {kWriteBack};
    EXPECT_FALSE(Adjust());
    EXPECT_EQ(LastError(), "信号源输出失败");
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint));
}

// A source that restarts between the two calls has a new key, which the write-back fetches.
TEST_F(ClosedLoop, TheSecondEditionsFloatsReachARestartedSource) {
    Configure("System", "EnvelopeDefaultKey", Source::kFirmwareKey);
    Wire("QK8622B", Source::kEnveloped, 0x0010);
    Detune();
    ASSERT_TRUE(AdjustNew());
    source->session_key = "restarted";
    // Empties the record, so that the count below covers the second call alone.
    Com(kSourceCom).TakeSent();
    EXPECT_TRUE(Adjust_Revise_New()) << LastError();
    ExpectWithin(0.01, 220, 5, 60);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, 0x0156));
    // The frame reads one register at 0, the version, in plain Modbus: the library starts over
    // with the source, and does so once.
    EXPECT_EQ(std::ranges::count(Com(kSourceCom).TakeSent(), "F9 F9 F9 F9 F9 B1 03 00 00 00 01 9E 3A"), 1);
}

// A write-back that the library withdraws because the host paused the output meanwhile says nothing about
// the source: neither edition fails for it, and the pause stands.
TEST_F(ClosedLoop, AWriteBackWithdrawnAtAPauseIsNoFailureOfTheSource) {
    for (const bool in_two_calls : {false, true}) {
        SCOPED_TRACE(testing::Message() << "in two calls " << in_two_calls);
        Wire();
        Detune();
        if (in_two_calls) {
            ASSERT_TRUE(AdjustNew());
        }
        // The refusal would fail the output on its own, as other tests show, so a success here
        // comes from the withdrawal.
        source->refused = {kWriteBack};
        bool paused = false;
        // A second instrument on the source's line that listens and stays silent, so the source's
        // own replies reach the library unchanged.
        Com(kSourceCom).AnswerWith([&](const sim::Bytes& request) {
            if (Contains(request, Hex("B1 10 00 3A")) && !std::exchange(paused, true)) {
                // Posted and not called: this runs inside the library's write with the port lock
                // held, where another port call would lock up. The message comes in the next wait.
                Post(0, [] { EXPECT_TRUE(Power_Pause(kSourceCom)); });
            }
            return sim::Bytes{};
        });
        EXPECT_TRUE(in_two_calls ? Adjust_Revise_New() : Adjust()) << LastError();
        ASSERT_TRUE(paused);
        EXPECT_NE(LastError(), "信号源输出失败");
        EXPECT_THAT(source->set_point.i, Each(0));
    }
}

TEST_F(ClosedLoop, SoftwareTablesLearnOnceAndAreUsedAgainAfterAReload) {
    for (const int wiring : {1, 2, 0}) {
        // The tables stay on disk when `Wire` is called again, so the second round of each wiring
        // finds its point learnt.
        for (const bool learnt : {false, true}) {
            SCOPED_TRACE(testing::Message() << "wiring " << wiring << ", learnt " << learnt);
            Wire<QnMeter>("QN8626C-77");
            Detune();
            SetSoftwareReviseMode(1);
            ASSERT_TRUE(Adjust(220, 5, wiring));
            ExpectWithin(0.05, wiring == 2 ? 127.017 : 220, 5, 60);
            EXPECT_EQ(source->set_point.frequency, 50);
            EXPECT_EQ(LastWrite(kMaxI), "00 00 00 00");

            std::vector<int> registers{kMaxI, kMaxU, kSetPoint, kMaxI, kMaxU};
            // Learning costs one more set-point: limits, set-point, corrected set-point, limits
            // lifted. A learnt point is right at the first one.
            if (!learnt) registers.insert(registers.begin() + 2, kSetPoint);
            EXPECT_EQ(TakeRegisters(), registers);
        }
    }
}

TEST_F(ClosedLoop, TablePassesGiveUpOnASourceThatDoesNotFollow) {
    // The first edition spends 6 passes after the first set-point and the second 3, which makes 7
    // and 4 set-points.
    for (const auto& [in_two_calls, passes] : {std::pair{false, 6}, {true, 3}}) {
        Wire();
        // Puts 5.1 A back after each write, 2 % above the 5 A asked for, so no table value brings
        // the output nearer.
        source->OnChange([&] { source->set_point.i = {5.1, 5.1, 5.1}; });
        SetSoftwareReviseMode(1);
        // Running out of passes is no failure of the call, but the point must not be marked as
        // learnt.
        EXPECT_TRUE(in_two_calls ? AdjustNew() && Adjust_Revise_New() : Adjust());
        EXPECT_EQ(std::ranges::count(TakeRegisters(), kSetPoint), 1 + passes);
        EXPECT_EQ(FileText("SoftwareRevise/ReviseOK.ini"), "");
    }
}

// What the table passes leave is held to the limits of every output: an output that died during them, or a
// meter that fell silent, is no correction.
TEST_F(ClosedLoop, TablePassesThatLoseTheOutputOrTheMeterFail) {
    const struct {
        const char* name;
        std::function<void()> fault;  // from the first table pass on
        // An empty text is expected as such: the second edition fails a silent trip without a
        // word, and the lamp alone tells of it.
        const char *first_edition, *second_edition;
        int first_lamp, second_lamp;
    } cases[] = {
        {"the amplifiers trip", [&] { source->set_point.i = {}; }, "标准表监视数据异常", "", kLampAlarm,
         kLampAlarm},
        {"the amplifiers trip and say so",
         [&] {
             source->set_point.i = {};
             source->registers[Source::kAlarmRegister] = 0x0007;
         },
         "信号源电压电流报警：Ia|Ib|Ic| Alarm", "信号源报警:Ia|Ib|Ic| Alarm", kLampAlarm, 1},
        {"the meter falls silent", [] { Com(kMeterCom).drop_requests = 1000; }, "标准表无法通讯",
         "标准表无法通讯", kLampAlarm, kLampAlarm},
    };
    for (const bool in_two_calls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", in two calls " << in_two_calls);
            // Each case learns its point anew: a point learnt in an earlier case needs no passes.
            std::filesystem::remove_all(Path("SoftwareRevise"));
            Wire();
            Detune();
            RevisebySoftware(1);
            source->OnChange([&, set_points = 0]() mutable {
                // The first set-point passes untouched and the second, the first table pass,
                // brings the fault. From then on it is repeated after each write, so that a pass
                // that writes the currents again does not bring them back.
                if (source->writes.back().first == kSetPoint) ++set_points;
                if (set_points >= 2) c.fault();
            });
            EXPECT_FALSE(in_two_calls ? AdjustNew() && Adjust_Revise_New() : Adjust());
            EXPECT_EQ(LastError(), in_two_calls ? c.second_edition : c.first_edition);
            EXPECT_EQ(GetAlarmLedState(), in_two_calls ? c.second_lamp : c.first_lamp);
            EXPECT_EQ(FileText("SoftwareRevise/ReviseOK.ini"), "");
        }
    }
}

// A look at the tables that finds the output within its limit has read it there: once the passes have
// lifted the amplifier's limits, nothing more is waited for.
TEST_F(ClosedLoop, TablePassesThatMarkThePointEndTheWatch) {
    const auto tagged = [](std::string_view tag) {
        return [tag](const std::string& line) { return line.starts_with(tag); };
    };
    for (const bool in_two_calls : {false, true}) {
        SCOPED_TRACE(testing::Message() << "in two calls " << in_two_calls);
        Wire();
        Detune();
        StartLog();
        RevisebySoftware(1);
        ASSERT_TRUE(in_two_calls ? AdjustNew() && Adjust_Revise_New() : Adjust());
        EXPECT_NE(FileText("SoftwareRevise/ReviseOK.ini"), "");
        const std::vector<std::string> log = TakeLog();
        // Searched from the end, so this is the last lifting, and the range from `rbegin` to it
        // holds the lines logged after it.
        const auto lifted = std::ranges::find_if(log.rbegin(), log.rend(), tagged("Set_Pow_Amplifier_MaxU="));
        ASSERT_NE(lifted, log.rend());
        EXPECT_TRUE(std::none_of(log.rbegin(), lifted, tagged("ReviseReading")));
    }
}

// The alarm that the lamp shows warns of the output that is left: a write that lowers it, as a pause, does
// not wait behind an "on", and the alarm stays.
TEST_F(ClosedLoop, AnAlarmOnTheLampWarnsOfWhatIsLeftOfTheOutput) {
    Wire();
    // Alarm register 0 keeps the source on, so there is an output left to warn of: a reported
    // alarm switches it off.
    WithTheSetPoint([this] { Collapse(0x0000); });
    ASSERT_FALSE(Adjust());
    ASSERT_EQ(GetAlarmLedState(), kLampAlarm);
    // Drops what the output itself sent, so the check after the pause sees what the pause adds.
    Com(kBusCom).TakeSent();
    EXPECT_TRUE(Power_Pause(kSourceCom));
    EXPECT_THAT(Com(kBusCom).TakeSent(), IsEmpty());
    EXPECT_EQ(GetAlarmLedState(), kLampAlarm);
    EXPECT_NE(source->Output().u[0], 0);
}

TEST_F(ClosedLoop, AStopDuringTablePassesStillLiftsTheAmplifiersLimits) {
    for (const bool known : {false, true}) {
        Wire();
        SetSoftwareReviseMode(1);
        if (known) MarkLoadPoint();
        source->OnChange([this, set_points = 0]() mutable {
            source->set_point.i = {5.1, 5.1, 5.1};
            // The stop comes one second after the second set-point, during the passes. A known
            // point gets there too, as its output is 2 % off and takes the passes up again.
            if (source->writes.back().first == kSetPoint && ++set_points == 2) Post(1, SourceTestStop);
        });
        EXPECT_FALSE(Adjust());
        EXPECT_EQ(LastError(), "中断执行");
        EXPECT_EQ(LastWrite(kMaxI), "00 00 00 00");
        EXPECT_EQ(LastWrite(kMaxU), "00 00");
    }
}

// The limits that an output takes from the meter's ranges hold only for it: a later output that does not use
// the tables must not run under them. Those that the host gave stay.
TEST_F(ClosedLoop, EveryExitOfAnOutputLiftsTheLimitsItSetItself) {
    const struct {
        const char* name;
        std::function<void()> output;
        // What the voltage register holds at the end: zeros where the output set the limit, 75 30
        // where the host did, which is 30000, or 300 V at 100 to the volt.
        const char* voltage_limit_at_the_end;
    } cases[] = {
        {"no current",
         [this] {
             source->OnChange([this] { source->set_point.i = {}; });
             EXPECT_FALSE(Adjust());
             EXPECT_EQ(LastError(), "标准表监视数据异常");
         },
         "00 00"},
        {"switched off in a wait",
         [this] {
             Post(3, [] { Power_Off(kSourceCom); });
             EXPECT_FALSE(Adjust());
         },
         "00 00"},
        {"second edition", [this] { EXPECT_TRUE(AdjustNew()); }, "00 00"},
        {"by port name",
         [this] {
             Com(kSourceCom).Add<QnMeter>(*source);
             EXPECT_EQ(OutPutData_gSub(0, 0, "COM3", 5, 0, 0, 220, 5, 50, "IABC", 100, "1.0", 0, 0, 0, 0),
                       -1);
         },
         "00 00"},
        {"host's voltage limit",
         [this] {
             ASSERT_TRUE(Set_Pow_Amplifier_MaxU(300, kSourceCom));
             source->OnChange([this] { source->set_point.i = {}; });
             EXPECT_FALSE(Adjust());
         },
         "75 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wire();
        SetSoftwareReviseMode(1);
        c.output();
        // Proves that a limit was set at all, or the zeros below would show nothing: C350 is
        // 50000, which is 5 A at 10000 to the ampere.
        EXPECT_THAT(source->TakeWrites(), Contains("0094: 00 00 C3 50")) << "5 A, from the meter's range";
        EXPECT_EQ(LastWrite(kMaxI), "00 00 00 00");
        EXPECT_EQ(LastWrite(kMaxU), c.voltage_limit_at_the_end);
    }
}

// When the source has stopped answering, the host must learn at once that the terminals may still be live.
// Limits that the output left can wait for a switch-off that the source takes.
TEST_F(ClosedLoop, AFailedSwitchOffIsReportedWithoutWaitingForTheLimits) {
    std::vector<double> durations;
    // The round without tables gives the time that a failed switch-off takes by itself, and the
    // round with them must match it within 0.05 s.
    for (const bool tables : {false, true}) {
        Wire();
        SetSoftwareReviseMode(tables);
        Post(3, [&] {
            Com(kSourceCom).drop_requests = 1000;
            durations.push_back(Duration([] { EXPECT_FALSE(Power_Off(kSourceCom)); }));
        });
        EXPECT_FALSE(Adjust());
    }
    ASSERT_EQ(durations.size(), 2U);
    EXPECT_NEAR(durations[1], durations[0], 0.05) << "with the limits that the tables set";
}

TEST_F(ClosedLoop, AKnownLoadPointIsStillHeldToTheLimitsOfEveryOutput) {
    const struct {
        std::function<void()> fault;
        const char* error;
    } cases[] = {
        {[] {}, ""},
        {[&] { source->OnChange([&] { source->set_point.i = {}; }); }, "标准表监视数据异常"},
        {[] { Com(kMeterCom).drop_requests = 1000; }, "标准表无法通讯"},
        {[&] { source->noise = 0.2; }, "电压电流输出长时间稳定度不达标"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Wire();
        SetSoftwareReviseMode(1);
        MarkLoadPoint();
        WithTheSetPoint(c.fault);
        EXPECT_EQ(Adjust(), *c.error == '\0');
        EXPECT_EQ(LastError(), c.error);
    }

    Wire();
    SetSoftwareReviseMode(1);
    MarkLoadPoint();
    // With no model named there is no meter to read, so the known point is put out unwatched.
    model.clear();
    EXPECT_TRUE(Adjust()) << "with no meter to watch";
}

TEST_F(ClosedLoop, EveryFailureHasItsTextInEachLoop) {
    // The alarm 0x0502 reads by halves: the high byte 05 has bits 0 and 2, Ua and Uc, and the low
    // byte 02 has bit 1, Ib.
    const struct {
        std::function<void()> fault;
        // A null text means that the output succeeds, an empty one that it fails without a text.
        const char *first_edition, *second_edition, *coil;
        // `lamp_alarm` false leaves the lamp unchecked, whereas `switched_off` is compared in
        // every case.
        bool lamp_alarm = false, switched_off = false;
    } cases[] = {
        {[] { Com(kMeterCom).drop_requests = 1000; }, "标准表无法通讯", "标准表无法通讯", "标准表无法通讯"},
        {[&] { Collapse(0); }, "标准表监视数据异常", "", "RC标准表监视数据异常", true},
        {[&] { Collapse(0x0502); }, "信号源电压电流报警：Ua|Uc|Ib| Alarm", "信号源报警:Ua|Uc|Ib| Alarm",
         "信号源电压电流报警Ua|Uc|Ib| Alarm", false, true},
        {[&] { source->noise = 0.2; }, "电压电流输出长时间稳定度不达标", "", "电压电流输出长时间稳定度不达标",
         true},
        {[] { Post(2.2, SourceTestStop); }, "中断执行", nullptr, "中断执行"},
        {[&] {
             // Coil mode corrects through a register of its own, so both are refused for the three
             // loops to meet the same fault.
             source->refused = {kWriteBack, kCurrentsWriteBack};
         },
         "信号源输出失败", "信号源输出失败", "信号源输出失败"},
    };
    for (const auto& c : cases) {
        const auto expect = [&](const char* error, const std::function<bool()>& output) {
            SCOPED_TRACE(c.first_edition);
            Wire();
            Set_Standard_Meter_SameRange();
            WithTheSetPoint(c.fault);
            EXPECT_EQ(output(), error == nullptr);
            EXPECT_EQ(LastError(), error ? error : "");
            EXPECT_EQ(IsOff(), c.switched_off);
            if (c.lamp_alarm) {
                EXPECT_EQ(GetAlarmLedState(), kLampAlarm);
            }
        };
        expect(c.first_edition, [&] { return Adjust(); });
        expect(c.second_edition, [&] { return AdjustNew() && Adjust_Revise_New(); });
        expect(c.coil, [&] { return SetRCoilPara(1, 0, 500, 100, 400) && Adjust(); });
    }
}

TEST_F(ClosedLoop, ADamagedReadingIsNeverWrittenBack) {
    for (const char* name : {"QK8622", "QK8622A_120"}) {
        for (const bool cut_short : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (cut_short ? ", cut short" : ", corrupt"));
            Wire<QnMeter>(name);
            // The output is complete before the damage starts, so the readings of the second call
            // are the ones that suffer.
            ASSERT_TRUE(AdjustNew());
            sim::Line& line = Com(kMeterCom);
            (cut_short ? line.truncate_replies : line.corrupt_replies) = 1000;
            EXPECT_FALSE(Adjust_Revise_New());
            EXPECT_EQ(LastError(), "标准表无法通讯");
            EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint));
        }
    }
}

TEST_F(ClosedLoop, ADeadSourceOrAMissingPortFailsTheOutput) {
    Wire();
    Com(kSourceCom).drop_requests = 1000;
    EXPECT_FALSE(Adjust());
    EXPECT_EQ(LastError(), "调整源和档位失败");
    EXPECT_FALSE(Adjust_UI_New(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", "", kMissingCom));
    EXPECT_EQ(LastError(), "调整源和档位失败");
    EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", "", kMissingCom));
    EXPECT_EQ(LastError(), "打开串口失败");
}

TEST_F(ClosedLoop, ABadPowerFactorLeavesATextAndSendsNoSetPoint) {
    // A nan is neither above 1 nor below -1, so a plain test of the range would let it through.
    for (const char* pf : {"1.5", "-1.01C", "L", "", "nan"}) {
        const auto expect_refused = [&](const char* error, const std::function<bool()>& output) {
            Wire();
            EXPECT_FALSE(output()) << pf;
            EXPECT_EQ(LastError(), error) << pf;
            EXPECT_THAT(TakeRegisters(), IsEmpty()) << pf;
        };
        expect_refused("调整源和档位失败", [&] { return Adjust(220, 0, 1, pf); });
        expect_refused("功率因数无效", [&] { return AdjustNew(220, 0, 1, pf); });
        expect_refused("调整源和档位失败",
                       [&] { return SetRCoilPara(1, 0, 500, 100, 400) && Adjust(220, 5, 1, pf); });
    }
}

TEST_F(ClosedLoop, OnlyTheFirstEditionNamesAFailedDownload) {
    const struct {
        std::function<void()> select;
        int flags, refused;
        const char* error;
    } cases[] = {{[] { SetHarmValue2019(0, 3, 5, 0); }, 0, 0x0300, "谐波输出失败"},
                 {[] { SetDynamicLoad(1, 2); }, kRaisesHarmonics, 0x0200, "设置负载电流快速改变参数失败"}};
    for (const auto& c : cases) {
        Wire("QK8622B", Source::kWithFlags, c.flags);
        source->refused = {c.refused};
        c.select();
        EXPECT_FALSE(AdjustNew());
        EXPECT_EQ(LastError(), "");
        // Not selected again: the failed call leaves the selection in place, and the first edition
        // fails at the same download.
        EXPECT_FALSE(Adjust());
        EXPECT_EQ(LastError(), c.error);
        EXPECT_THAT(TakeRegisters(), IsEmpty());
    }
}

TEST_F(ClosedLoop, ARatedCurrentOfZeroIsSentOnceMoreEvenIfTheSourceMissedTheSetPoint) {
    for (const bool in_two_calls : {false, true}) {
        Wire();
        source->refused = {kSetPoint};
        EXPECT_FALSE(in_two_calls ? AdjustNew(220, 0) : Adjust(220, 0));
        EXPECT_THAT(Com(kSourceCom).TakeSent().back(), HasSubstr("55 F0 05 F5 E1 00"));

        Wire();
        Set_VoltPara(1, 1, 1, 1, 50, 1);
        source->refused = {0x0122};
        EXPECT_FALSE(in_two_calls ? AdjustNew(220, 0) : Adjust(220, 0));
        EXPECT_THAT(TakeRegisters(), Not(testing::Contains(kSetPoint))) << "the dip was not armed";
    }
}

TEST_F(ClosedLoop, AMeterThatDoesNotReturnToThreeWireFailsTheOutput) {
    Wire();
    source->OnChange([&] {
        // The correction has gone through by now, so what the meter misses is the return to
        // three-wire.
        if (source->writes.back().first == kWriteBack) Com(kMeterCom).unplugged = true;
    });
    EXPECT_FALSE(Adjust(100, 5, 2));
    EXPECT_EQ(LastError(), "恢复三相三线量程失败");
}

// A QN meter that did not take its three-wire mode again would measure the next output four-wire.
TEST_F(ClosedLoop, AQnMeterThatDoesNotAcknowledgeItsThreeWireModeFailsTheOutput) {
    for (const bool in_two_calls : {false, true}) {
        SCOPED_TRACE(testing::Message() << "in two calls " << in_two_calls);
        const QnMeter& meter = Wire<QnMeter>("QN8626C-77");
        Detune();
        source->OnChange([&] {
            // Three empty replies stand in for the meter, which does not hear those writes at all;
            // so its code stays at the '0' that it was read with.
            if (source->writes.back().first == kWriteBack)
                Com(kMeterCom).Script({"", "", ""});  // the MS tries
        });
        EXPECT_FALSE(in_two_calls ? AdjustNew(220, 5, 2) && Adjust_Revise_New() : Adjust(220, 5, 2));
        EXPECT_EQ(LastError(), "恢复三相三线量程失败");
        EXPECT_EQ(meter.wiring_code, '0');
    }
}

TEST_F(ClosedLoop, SomeOutputsAreLeftUncorrected) {
    const struct {
        std::function<void()> set_up;
        int wave_type_after;
        // Expected under `ReviseBeforeStableTime`: 20 % noise makes wave type 1 wait some 20 s,
        // and yet the output succeeds.
        double revise_seconds = 0;
    } cases[] = {
        {[] {
             Set_WaveType(3);
             Set_NoRevise(1);
         },
         3},
        {[] { Set_VoltPara(1, 1, 1, 1, 50, 1); }, 0},
        {[] { SetRCoilPara(1, 1, 500, 100, 400); }, 0},
        {[&] {
             Set_WaveType(1);
             source->noise = 0.2;
         },
         1, 20},
    };
    for (const auto& c : cases) {
        Wire();
        c.set_up();
        EXPECT_TRUE(Adjust());
        EXPECT_EQ(TakeRegisters().back(), kSetPoint);
        EXPECT_EQ(GetSignalWaveType(), c.wave_type_after);

        TextBuffer timings;
        ASSERT_TRUE(AnalyzeAdjustUI(timings));
        const std::regex expected{
            "AdjustUIPrepareTime=[0-9.]+;GlAdjustPowerPrepareTime=0[0-9.]*;"
            "GearBeforeTime=[0-9.]+;GearAfterTime=[0-9.]+;SourceOutPutTime=2.[0-9]+;"
            "ReviseBeforeStableTime=[0-9.]+;ReviseAfterStableTime=[0-9.]+;"};
        EXPECT_TRUE(std::regex_match(timings.Text(), expected)) << timings.Text();
        EXPECT_NEAR(TextToFloat(GetKeyValue("timings:" + timings.Text(), "ReviseBeforeStableTime")),
                    c.revise_seconds, 0.5);
    }
}

TEST_F(ClosedLoop, CoilModeCorrectsTheScaledCurrentOnItsOwnRanges) {
    const sim::Qk8622b& meter = Wire();
    source->gain_error = 0.005;
    SetRCoilPara(1, 0, 500, 100, 400);
    ASSERT_TRUE(Adjust(220, 25));
    // The 25 A asked for come out as 5 A in this mode, and the voltage must be exactly 0, as a
    // tolerance in percent of 0 is 0.
    ExpectWithin(0.01, 0, 5, 60);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kCurrentsWriteBack));
    EXPECT_THAT(meter.ranges.i, Each(5));
}

TEST_F(ClosedLoop, HarmonicsAreCorrectedAsTheSourceAllows) {
    constexpr int kTable = 0x0300, kRise = 0x0212, kRevise = 0x0302;
    // Without the flag the harmonics come with the set-point, so they are revised on both sides of
    // the first write-back, and a second one follows. With it the fundamental is corrected first,
    // and then 0x0212 raises the harmonics, which are revised twice.
    const std::vector<int> at_once{kTable,     kSetPoint, kRevise, kRevise,
                                   kWriteBack, kRevise,   kRevise, kWriteBack};
    const std::vector<int> raised{kTable, kSetPoint, kWriteBack, kRise, kRevise, kRevise};
    for (const bool in_two_calls : {false, true}) {
        for (const int flags : {0, kRaisesHarmonics}) {
            // The meter is told which harmonic to report, as the `Quantities` at the source's
            // terminals hold none.
            Wire("QK8622B", Source::kWithFlags, flags).u_harmonics[0][3] = {0, 5};
            SetHarmValue2019(0, 3, 5, 0);
            ASSERT_TRUE(in_two_calls ? AdjustNew() && Adjust_Revise_New() : Adjust());
            EXPECT_EQ(TakeRegisters(), flags == 0 ? at_once : raised);
            EXPECT_EQ(GetSignalWaveType(), 0);
        }
    }

    // Selected anew, since a corrected output has returned the wave type to 0.
    SetHarmValue2019(0, 3, 5, 0);
    source->refused = {Source::kAlarmRegister};
    EXPECT_FALSE(Adjust());
    EXPECT_EQ(LastError(), "谐波输出后报警失败");
    source->refused = {};
    source->registers[Source::kAlarmRegister] = 0x0001;
    EXPECT_FALSE(Adjust());
    EXPECT_EQ(LastError(), "谐波输出后信号源报警:Ia| Alarm");
    EXPECT_TRUE(IsOff());
}

TEST_F(ClosedLoop, NewerTransformerBenchGetsASecondWriteBack) {
    Wire();
    Set_HMC_New(1);
    ASSERT_TRUE(Adjust());
    // Write 0 is the set-point and write 1 the first write-back, so this is the gap between the
    // two write-backs, 5 s.
    EXPECT_NEAR(source->writes.back().time - source->writes.at(1).time, 5, 0.1);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kWriteBack, kWriteBack));

    // One that the source does not take leaves the creep in the output.
    for (const bool in_two_calls : {false, true}) {
        Wire();
        Set_HMC_New(1);
        source->OnChange([this] {
            if (source->writes.back().first == kWriteBack) source->refused = {kWriteBack};
        });
        EXPECT_FALSE(in_two_calls ? AdjustNew() && Adjust_Revise_New() : Adjust()) << in_two_calls;
        EXPECT_EQ(LastError(), "信号源输出失败") << in_two_calls;
    }
}

TEST_F(ClosedLoop, ALargeCurrentBehindATransformerIsWrittenBackAgain) {
    const struct {
        int transformer;
        double coil_amperes;  // of the last output in coil mode
        // Seconds between successive write-backs: {5, 3} means three of them, {} a single one.
        std::vector<double> pauses;
    } cases[] = {{10, 6, {5}}, {20, 2.5, {}}, {150, 6, {}}, {200, 5, {5}}, {200, 6, {5, 3}}};
    for (const bool in_two_calls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.transformer << ", " << c.coil_amperes << " A");
            Wire();
            ASSERT_TRUE(Set_HMC_CT1(c.transformer, kSourceCom));
            // An output in coil mode comes first, because its current decides whether the later
            // one gets a third write-back: with transformer 200, 5 A gives one pause and 6 A two.
            // It is left uncorrected, so it adds no `kWriteBack` to the list.
            ASSERT_TRUE(SetRCoilPara(1, 1, 1, 1, 1) && Adjust(100, c.coil_amperes));
            SetRCoilPara(0, 0, 0, 0, 0);
            ASSERT_TRUE(in_two_calls ? AdjustNew(100) && Adjust_Revise_New() : Adjust(100));

            std::vector<double> times, pauses;
            for (const sim::RegisterWrite& write : source->writes) {
                if (write.first == kWriteBack) times.push_back(write.time);
            }
            for (std::size_t i = 1; i < times.size(); ++i) {
                pauses.push_back(std::round(times[i] - times[i - 1]));
            }
            if (in_two_calls && !pauses.empty()) pauses[0] -= 1;  // Its own pass ends in a pause.
            EXPECT_EQ(pauses, c.pauses);
        }
    }
}

TEST_F(ClosedLoop, PowerReviseIsTrueOnlyWhenItHasCorrected) {
    Wire<QnMeter>("QN8626C-77");
    EXPECT_FALSE(Power_Revise());
    EXPECT_FALSE(Adjust_Revise_New());
    // Both calls above fail for want of an output to correct; from here on there is one.
    ASSERT_TRUE(Adjust());

    source->gain_error = 0.005;
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(Power_Revise()); }), 1.2, 0.2);
    ExpectWithin(0.01, 220, 5, 60);
    // The first correction stays in the output, so about 1.5 % is left to correct, and the call
    // takes some 7 s longer than for 0.5 %.
    source->gain_error = 0.02;
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(Power_Revise()); }), 1.2 + 7, 0.5);
    ExpectWithin(0.01, 220, 5, 60);

    // Cleared here, so that the last check covers both failing calls below: neither may write to
    // the source.
    source->writes.clear();
    source->gain_error = -0.9;
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(Power_Revise()); }), 1.2 + 4, 0.5);
    EXPECT_EQ(GetAlarmLedState(), kLampAlarm);
    Com(kMeterCom).drop_requests = 1000;
    EXPECT_FALSE(Power_Revise());
    EXPECT_THAT(source->writes, IsEmpty());
}

}  // namespace
}  // namespace qkcom
