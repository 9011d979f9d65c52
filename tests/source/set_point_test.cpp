// From the host's arguments to the source's registers.
#include <limits>

#include "foundation/state/output_state.h"
#include "source/write_back.h"
#include "stdmeter/meter_state.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using Three = std::array<double, 3>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class SetPoint : public OutputTest {
protected:
    SetPoint() {
        Wire();
        Set_NoRevise(1);
    }

    std::string Sent() const { return LastWrite(kSetPoint); }
};

TEST_F(SetPoint, WiringElementAndPowerFactorGiveVoltagesCurrentsAndAngles) {
    // 57.74 is 100 divided by the square root of 3, the phase voltage that belongs to line
    // voltages of 100 V. The registers hold hundredths, so the rounded values compare equal.
    constexpr Three kAll{100, 100, 100}, kStar{57.74, 57.74, 57.74}, kLines{100, 0, 100};
    // Wirings 0 to 2 take the power factor as a cosine, 3 to 7 as a sine: 0.5L is 60 degrees in
    // wiring 2 but 30 in wiring 3. On three wires with phase voltages, a single element moves by
    // -30 degrees for A and +30 for C: wiring 4 with A and 0.5C gives 150 - 30 = 120.
    const struct {
        int wiring;
        const char *element, *pf;
        Three u, i, phi;
        // A reversal of 1 turns the current by 180 degrees, 30 to 210 in wiring 3, but leaves a
        // list of angles as given. In such a list -10 becomes 350, while 400 stays 400.
        int sequence = 0, reverse = 0;
        bool line_voltages = false;
        std::pair<double, double> voltage_angles{120, 240};
    } cases[] = {
        {1, "H", "0.5C", kAll, {5, 5, 5}, {300, 300, 300}},
        {1, "H", "1.0C", kAll, {5, 5, 5}, {0, 0, 0}, 1, 0, true, {240, 120}},
        {1, "B", "-0.5", kAll, {0, 5, 0}, {0, 120, 0}},
        {1, "H", "30;400;-10", kAll, {5, 5, 5}, {30, 400, 350}, 0, 1},
        {0, "H", "0", {100, 0, 0}, {5, 0, 0}, {90, 0, 0}},
        {7, "C", "0.5C", {0, 0, 100}, {0, 0, 5}, {0, 0, 150}},
        {3, "B", "0.5L", kStar, {0, 5, 0}, {0, 210, 0}, 0, 1},
        {5, "H", "0.5C", kAll, {5, 5, 5}, {150, 150, 150}},
        {2, "H", "0.5L", kStar, {5, 0, 5}, {60, 0, 60}},
        {2, "A", "0.5L", kStar, {5, 0, 0}, {30, 0, 0}},
        {2, "C", "0.5C", kStar, {0, 0, 5}, {0, 0, 330}},
        {2, "H", "1.0", kAll, {5, 5, 5}, {0, 0, 0}, 0, 3},
        {4, "A", "0.5C", kStar, {5, 0, 0}, {120, 0, 0}},
        {6, "C", "0.5L", kStar, {0, 0, 5}, {0, 0, 60}},
        {2, "H", "0.5L", kLines, {5, 0, 5}, {90, 0, 30}, 0, 0, true, {120, 300}},
        {6, "H", "0.5L", kLines, {5, 0, 5}, {0, 0, 60}, 1, 0, true, {120, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wiring << ' ' << c.element << ' ' << c.pf);
        // The mode leaves wiring 1 at three phase voltages. Wirings 2 and 6 get line voltages, and
        // with both elements the currents move instead: 60 degrees becomes 90 for A and 30 for C.
        // A reversed sequence swaps the two shifts, so 30 becomes 0 and 60.
        Set_OutPutMode(c.line_voltages);
        ASSERT_TRUE(Adjust_UI(c.wiring, 100, 5, 50, c.sequence, c.reverse, 100, 100, c.element, c.pf,
                              model.c_str(), kSourceCom));
        EXPECT_EQ(source->set_point.u, c.u);
        EXPECT_EQ(source->set_point.i, c.i);
        EXPECT_EQ(source->set_point.phi, c.phi);
        EXPECT_EQ(std::pair(source->set_point.angle_ub, source->set_point.angle_uc), c.voltage_angles);
        EXPECT_EQ(Hex(Sent())[30], c.u == kLines ? 2 : 0);
    }
}

TEST_F(SetPoint, EveryExportPassesItsArgumentsInOrder) {
    const char* meter = model.c_str();
    // The writes are cleared after each check, so that an export that sends nothing is caught and
    // not matched with the write before it.
    const auto expect = [&](qk_bool result, const char* payload) {
        EXPECT_TRUE(result) << payload;
        EXPECT_EQ(Sent(), Spell(Hex(payload)));
        source->writes.clear();
    };
    // Frequency, voltages and angles count in hundredths, currents in ten-thousandths of an
    // ampere: 1770 is 60 Hz, 03E8 is 10 % of 100 V, 61A8 is 50 % of 5 A. Two voltage angles follow
    // the three phase angles, then the line-voltage byte and the wave type.
    expect(Adjust_UI1(1, 100, 5, 60, 0, 0, 10, 20, 30, 50, "H", "0.5L", meter, kSourceCom),
           "1770 03E8 07D0 0BB8 000061A8 000061A8 000061A8 1770 1770 1770 2EE0 5DC0 00 00");
    for (const auto adjust : {Adjust_UI2, Adjust_UI2_New}) {
        expect(adjust(1, 100, 1, 50, 1, 0, 10, 20, 30, 40, 50, 60, "H", "1.0", meter, kSourceCom),
               "1388 03E8 07D0 0BB8 00000FA0 00001388 00001770 0000 0000 0000 5DC0 2EE0 00 00");
    }
    expect(Adjust_UI3(1, 0, 0, 1, 220, 5, "A", 30, meter, kSourceCom),
           "1388 55F0 55F0 55F0 0000C350 00000000 00000000 0BB8 0000 0000 2EE0 5DC0 00 00");
    expect(Adjust_UI4(1, 100, 1, 50, 0, 0, 10, 20, 30, 40, 50, 60, "H", 30, meter, kSourceCom),
           "1388 03E8 07D0 0BB8 00000FA0 00001388 00001770 0BB8 0BB8 0BB8 2EE0 5DC0 00 00");
    for (const auto adjust : {Adjust_CUST, Adjust_CUST_New}) {
        // Angles are brought into one turn: -110 goes out as 250 (61A8), 370 as 10 and -30 as 330
        // (80E8).
        expect(adjust(2, 50, 10, 20, 30, 0.4, 0.5, 0.6, 110, -110, 370, -30, 60, meter, kSourceCom),
               "1388 03E8 07D0 0BB8 00000FA0 00001388 00001770 03E8 80E8 1770 2AF8 61A8 00 00");
    }
    // With harmonic data the last byte of the set-point is 2 and twelve words follow it.
    // Set_WaveType(0) below takes them off, else the SFERE_I payload would carry them as well.
    Set_Harmonic_Data1(3, 5, 7, 10, 20, -30, 1, 2, 3, 4, 5, 6);
    expect(Adjust(220, 5, 0),
           "1388 55F0 0000 0000 0000C350 00000000 00000000 1770 0000 0000 2EE0 5DC0 00 02"
           "03E8 07D0 80E8 0003 0005 0007 0001 0002 0003 0004 0005 0006");
    Set_WaveType(0);
    expect(SFERE_I(1.5, 50, kSourceCom),
           "1388 0000 0000 0000 00003A98 00000000 00000000 0000 0000 0000 2EE0 5DC0 00 00");
}

TEST_F(SetPoint, StaysWithinTheLimits) {
    // A value past its limit is brought down, not refused: 650 V to 600 V and 130 A to 120 A,
    // though 125 A passes whole. Under SetMaxUI with 100 and 10, 220 V becomes 120 V, 1.2 times
    // the given maximum, but 20 A becomes 10 A.
    ASSERT_TRUE(Adjust(650, 125));
    EXPECT_EQ(source->set_point.u[2], 600);
    EXPECT_EQ(source->set_point.i[2], 125);
    ASSERT_TRUE(Adjust(220, 130));
    EXPECT_EQ(source->set_point.i[2], 120);

    SetMaxUI(100, 10, 0, 0);
    ASSERT_TRUE(Adjust(220, 20));
    EXPECT_EQ(source->set_point.u[2], 120);
    EXPECT_EQ(source->set_point.i[2], 10);
}

TEST_F(SetPoint, RatedCurrentOfZeroIsMarkedOnce) {
    ASSERT_TRUE(Adjust(220, 0));
    // The mark is 05F5E100, which is 10000 A in ten-thousandths, in the place of phase A's current
    // right after phase C's voltage, 55F0. The power-off that follows must go out without it.
    EXPECT_THAT(Sent(), HasSubstr("55 F0 05 F5 E1 00 00"));
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kSetPoint));
    ASSERT_TRUE(Power_Off(kSourceCom));
    EXPECT_THAT(Sent(), Not(HasSubstr("05 F5")));
}

TEST_F(SetPoint, WhatTheRegistersCannotHoldIsNotSentAndDoesNotHinderPowerOff) {
    // Limits of 0 don't bring 700 V down, so it reaches the encoding, where 70000 hundredths
    // exceed the 65535 of a 16-bit register. The same holds for 700 Hz.
    SetMaxUI(0, 0, 0, 0);
    const std::function<bool()> requests[] = {
        [&] { return Adjust(700); },
        [&] { return Adjust(220, -5); },
        [&] { return Adjust(220, kInfinity); },
        [&] { return Adjust(kNaN); },
        [&] { return Adjust(220, 0, 1, "0.5l"); },
        [&] { return AdjustNew(220, 0, 1, "1.01"); },
        [&] { return Adjust_UI(1, 220, 5, 700, 0, 0, 100, 100, "H", "1.0", model.c_str(), kSourceCom); },
    };
    for (const auto& request : requests) {
        ASSERT_TRUE(Adjust());
        source->writes.clear();
        EXPECT_FALSE(request());
        EXPECT_NE(LastError(), "");
        EXPECT_THAT(TakeRegisters(), IsEmpty());
        EXPECT_TRUE(Power_Off(kSourceCom));
        EXPECT_TRUE(IsOff());
    }
}

// Such an angle is refused before anything goes out, and the host is told so: not left with an earlier call's
// reason, nor with none.
TEST_F(SetPoint, AnAngleThatIsNoNumberIsRefusedWithAReason) {
    for (const double angle : {kNaN, kInfinity, -kInfinity}) {
        const char* meter = model.c_str();
        const std::function<bool()> requests[] = {
            [&] { return Adjust_UI3(1, 50, 0, 0, 220, 5, "H", angle, meter, kSourceCom); },
            [&] {
                return Adjust_UI4(1, 220, 5, 50, 0, 0, 100, 100, 100, 100, 100, 100, "H", angle, meter,
                                  kSourceCom);
            },
            [&] {
                return Adjust_CUST(1, 50, 220, 220, 220, 5, 5, 5, 120, 240, 0, angle, 0, meter, kSourceCom);
            },
            [&] {
                return Adjust_CUST(1, 50, 220, 220, 220, 5, 5, 5, 120, angle, 0, 0, 0, meter, kSourceCom);
            },
        };
        for (const auto& request : requests) {
            SCOPED_TRACE(angle);
            // This call fails on a missing port and leaves a known reason behind. The refusal
            // below must replace it, which shows that the reason is its own.
            EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", meter, kMissingCom));
            ASSERT_EQ(LastError(), "打开串口失败");
            for (const int port : {kSourceCom, kMeterCom, kBusCom}) Com(port).TakeSent();
            EXPECT_FALSE(request());
            EXPECT_EQ(LastError(), "调整源和档位失败");
            for (const int port : {kSourceCom, kMeterCom, kBusCom})
                EXPECT_THAT(Com(port).TakeSent(), IsEmpty());
        }
    }
}

// So is a list of angles with a field that is no number, where it would pass for 0 degrees. An empty field
// is 0 degrees.
TEST_F(SetPoint, AnAngleListWithAFieldThatIsNoNumberIsRefused) {
    const char* meter = model.c_str();
    // In a comma list the second text holds the three phase angles and the first the two voltage
    // angles, so such a list beside H is malformed. The usual conversions read nan as a number, so
    // it needs a check of its own.
    const std::pair<const char*, const char*> malformed[] = {
        {"H", "60,60,60"},        {"120,abc", "60,60,60"},  {"120,240", "0.5L,0.5L,0.5L"},
        {"120,240", "abc,60,60"}, {"120,240", "nan,60,60"}, {"H", "30;abc;30"}};
    for (const auto& [element, pf] : malformed) {
        for (const bool second_edition : {false, true}) {
            SCOPED_TRACE(testing::Message() << element << ' ' << pf << (second_edition ? " new" : ""));
            EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", meter, kMissingCom));
            for (const int port : {kSourceCom, kMeterCom, kBusCom}) Com(port).TakeSent();
            const auto output = second_edition ? Adjust_UI_New : Adjust_UI;
            EXPECT_FALSE(output(1, 220, 5, 50, 0, 0, 100, 100, element, pf, meter, kSourceCom));
            EXPECT_EQ(LastError(), second_edition ? "打开串口失败" : "调整源和档位失败");
            for (const int port : {kSourceCom, kMeterCom, kBusCom})
                EXPECT_THAT(Com(port).TakeSent(), IsEmpty());
        }
    }
    source->writes.clear();
    EXPECT_EQ(OutPutData_gSub(0, 0, "COM3", 5, 0, 0, 220, 5, 50, "IABC", 100, "30;abc;30", 0, 0, 0, 0), 2);
    EXPECT_EQ(Sent(), "");

    ASSERT_TRUE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "120,", "60,,60", meter, kSourceCom));
    EXPECT_EQ(source->set_point.phi, (Three{60, 0, 60}));
    EXPECT_EQ(source->set_point.angle_ub, 120);
    EXPECT_EQ(source->set_point.angle_uc, 0);
}

// Either edition still names the call in the log, so that the refusal can be told from a call that never
// came. The second edition leaves the host's last reason alone, as it does on every failure.
TEST_F(SetPoint, ARefusedAngleStillNamesTheCallInTheLog) {
    StartLog();
    const char* meter = model.c_str();
    const struct {
        std::function<bool()> request;
        const char* line;
        const char* reason;
    } cases[] = {
        {[&] { return Adjust_CUST(1, 50, 220, 220, 220, 5, 5, 5, 120, 240, kNaN, 0, 0, meter, kSourceCom); },
         "Adjust_type=Adjust_cust", "调整源和档位失败"},
        {[&] {
             return Adjust_CUST_New(1, 50, 220, 220, 220, 5, 5, 5, 120, 240, kNaN, 0, 0, meter, kSourceCom);
         },
         "Adjust_type=Adjust_CUST_New", "打开串口失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", meter, kMissingCom));
        TakeLog();
        for (const int port : {kSourceCom, kMeterCom, kBusCom}) Com(port).TakeSent();
        EXPECT_FALSE(c.request());
        EXPECT_THAT(TakeLog(), ElementsAre(c.line));
        EXPECT_EQ(LastError(), c.reason);
        for (const int port : {kSourceCom, kMeterCom, kBusCom}) EXPECT_THAT(Com(port).TakeSent(), IsEmpty());
    }
}

TEST_F(SetPoint, InsideCorrectionGoesToRegisterZero) {
    const auto adjust = [](int wave_type) {
        return AdjustSourceInsideWithStdMeter(2, wave_type, 50, 10, 20, 30, 0.4, 0.5, 0.6, 10, 20, 30, 120,
                                              240, 7, 1, kSourceCom);
    };
    // The layout is that of a set-point behind a leading 0100. Wave type 2 adds 24 zero bytes, the
    // room for harmonics, as none were set.
    const std::string fields =
        "0100 1388 03E8 07D0 0BB8 00000FA0 00001388 00001770 03E8 07D0 0BB8 2EE0 5DC0 02";
    EXPECT_TRUE(adjust(0));
    EXPECT_EQ(LastWrite(0), Spell(Hex(fields + "00")));
    EXPECT_TRUE(adjust(2));
    EXPECT_EQ(LastWrite(0), Spell(Hex(fields + "02" + std::string(48, '0'))));
    EXPECT_EQ(GetComHandle(), 0);

    source->refused = {0x008F};
    EXPECT_FALSE(adjust(0));
}

// The source corrects itself by its built-in meter. The export is true once that meter shows the set-point,
// and two readings far off, and far apart, are not a steady output, whatever the library last put out.
TEST_F(SetPoint, InsideCorrectionWaitsForTheBuiltInMeterToReachItsSetPoint) {
    constexpr int kBuiltInMeter = 0x0091;
    double shown = 0;
    const auto show = [&](double volts) {
        shown = volts;
        source->Set(kBuiltInMeter, sim::Single(volts) + sim::Single(volts) + sim::Single(volts) +
                                       sim::Single(5) + sim::Single(5) + sim::Single(5));
    };
    // Puts the planted reading back after every change at the source, so that the set-point sent
    // by the export can't make the meter look right by itself.
    source->OnChange([&] { show(shown); });
    const auto adjust = [] {
        return AdjustSourceInsideWithStdMeter(1, 0, 50, 220, 220, 220, 5, 5, 5, 0, 0, 0, 120, 240, 1, 0,
                                              kSourceCom);
    };

    show(110);
    // Posted calls run inside the waits of the export. 110 V is half of the set-point and 286 V is
    // 30 % above it, so neither may count as reached.
    Post(0.5, [&] { show(286); });
    EXPECT_FALSE(adjust());

    show(110);
    Post(0.5, [&] { show(286); });
    Post(2, [&] { show(219.9); });
    // The reading turns good at 2 s, and the call must end within 0.2 s of that, not at some later
    // time-out.
    EXPECT_NEAR(Duration([&] { EXPECT_TRUE(adjust()); }), 2.1, 0.1);
}

TEST_F(SetPoint, SingleRegisters) {
    TextBuffer text;
    EXPECT_TRUE(Mini_Adjust(1, 2, 3, 0xFF, kSourceCom));
    EXPECT_TRUE(SetSourceVersion("057a", kSourceCom));
    for (const char* bad : {"572", "05G2", "057200"}) EXPECT_FALSE(SetSourceVersion(bad, kSourceCom));
    EXPECT_THAT(source->TakeWrites(), ElementsAre("0056: 01 02 03 FF", "0000: 05 7A"));
    EXPECT_TRUE(ReadSourceVersion(text, kSourceCom));
    EXPECT_EQ(text.Text(), "057A");

    source->registers[0x0402] = 0xF012;
    source->registers[sim::Source::kAlarmRegister] = 0x0502;
    // F012 comes back as 61458 and not as a negative number, which leaves -1 free for no answer
    // and -2 for a missing port.
    EXPECT_EQ(ReadVFallTimes(kSourceCom), 0xF012);
    EXPECT_TRUE(ReadAlarmState(text, kSourceCom));
    EXPECT_EQ(text.Text(), "0502");

    Com(kSourceCom).drop_requests = 100;
    EXPECT_EQ(ReadVFallTimes(kSourceCom), -1);
    EXPECT_EQ(ReadVFallTimes(kMissingCom), -2);
    // Without an answer this export still returns true and puts the failure into the text, whereas
    // ReadSourceVersion returns false with an empty text.
    EXPECT_TRUE(ReadAlarmState(text, kSourceCom));
    EXPECT_EQ(text.Text(), "RECV_BAD");
    EXPECT_FALSE(ReadSourceVersion(text, kSourceCom));
    EXPECT_EQ(text.Text(), "");
}

TEST_F(SetPoint, WriteBackEncodesSmallCurrentsByReviseMode) {
    SourceCall call;
    ASSERT_TRUE(call.Open(kSourceCom));
    Output().OutputParams = {.Ia = 500, .Ib = 30, .Ic = 0.5};
    const Power_Data reading = Meter().MeasuredData = {.Ia = 3.9, .Ib = 0.31, .Ic = 0.0072};
    // Mode 0 sends the set values for the two small currents, the other modes the measured ones in
    // finer units: 0.0072 A is 72 in mode 1, 7200 in mode 3 and 72000 in mode 4. Phase A stays in
    // ten-thousandths.
    const struct {
        int mode;
        // The bounded write keeps to a factor of 1.2. A reading of 3.9 A against a set 5 A goes
        // out as 4.68 A, 1.2 times itself; 0.0072 A against 0.005 A goes out as 0.006 A, 1.2 times
        // the set value. In mode 4 it uses the units of mode 1.
        const char *plain, *bounded;
    } cases[] = {
        {0, "00009858 00000BB8 00000032", "0000B6D0 00000BB8 00000032"},
        {1, "00009858 00000C1C 00000048", "0000B6D0 00000C1C 0000003C"},
        {3, "00009858 0004BAF0 00001C20", "0000B6D0 0004BAF0 00001770"},
        {4, "00009858 0004BAF0 00011940", "0000B6D0 00000C1C 0000003C"},
    };
    for (const auto& [mode, plain, bounded] : cases) {
        Set_ReviseMode(mode);
        EXPECT_TRUE(Source_ReviseBackRC(call, reading));
        EXPECT_EQ(LastWrite(0x0040), Spell(Hex(plain))) << mode;
        EXPECT_TRUE(Source_ReviseBackI(call, reading));
        EXPECT_EQ(LastWrite(0x0040), Spell(Hex(bounded))) << mode;
    }
}

TEST_F(SetPoint, WriteBackTrustsVoltageAnglesOnlySoFar) {
    SourceCall call;
    ASSERT_TRUE(call.Open(kSourceCom));
    Output().OutputParams = {.WiringMode = 1, .AngUb = 120, .AngUc = 240};
    const Power_Data reading = Meter().MeasuredData = {.Ua = 220, .PhiA = -1, .AngUb = 161, .AngUc = 200};
    const auto angles = [&] {
        EXPECT_TRUE(Source_ReviseBack(call, reading));
        // A byte is spelled with three characters, so this skips 18 bytes: three voltages of two
        // and three currents of four. The phase angles and the two voltage angles are left.
        return LastWrite(kWriteBack).substr(3 * 18);
    };
    // 161 degrees is 41 away from the set 120 and gives way to it; 200 is exactly 40 away from 240
    // and is sent as measured. The phase angle of -1 goes out as 359 (8C3C).
    EXPECT_EQ(angles(), "8C 3C 00 00 00 00 2E E0 4E 20");
    Meter().StdMeterModel = "QN8626C-77";
    // With this meter model both measured voltage angles give way to the set 120 and 240.
    EXPECT_EQ(angles(), "8C 3C 00 00 00 00 2E E0 5D C0");
    Output().OutputParams = {.WiringMode = 2, .Ua = 1, .Uc = 1};
    // On wiring 2 both go out as measured, 161 and 200, even with that model.
    EXPECT_EQ(angles(), "8C 3C 00 00 00 00 3E E4 4E 20");

    source->writes.clear();
    // 700 V doesn't fit into 16 bits of hundredths, and 1e300 is past the range of a
    // single-precision number. Either write is given up whole, with no register touched.
    EXPECT_FALSE(Source_ReviseBack(call, {.Ua = 700}));
    EXPECT_FALSE(Source_ReviseBackFloat(call, {.Ia = 1e300}));
    EXPECT_THAT(source->writes, IsEmpty());
}

}  // namespace
}  // namespace qkcom
