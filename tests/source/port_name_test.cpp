// A host that names its port by a text, on a bench whose instruments all share one line.
#include <cmath>
#include <limits>

#include "foundation/text/text.h"
#include "tests/sim/instruments/error_units.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

constexpr char kPort[] = "COM3";
// These exports answer -1 for success and 2 for failure. Both are non-zero, so a result must be
// compared with one of them and not tested as a truth value.
constexpr int kOk = -1;
constexpr int kFailed = 2;

class PortNameHost : public OutputTest {
protected:
    // Connects the source alone. A test that needs a meter adds one, so the calls can also be
    // tried with none on the line.
    PortNameHost() { source = &Com(kSourceCom).Add<sim::Source>(); }

    sim::QnMeter& AddMeter(sim::QnMeter::Kind kind = sim::QnMeter::Kind::ThreePhase) {
        return Com(kSourceCom).Add<sim::QnMeter>(*source, kind);
    }

    static int PutOut(int revise = 0, const char* port = kPort) {
        return OutPutData_gSub(revise, 0, port, 5, 0, 0, 220, 5, 50, "IABC", 100, "0.5L", 0, 0, 0, 0);
    }

    int ReadMeter() { return OperationHC_Fun(0, kPort, "55", 3, 0, texts.data()); }

    std::array<char*, 18> texts{};
};

TEST_F(PortNameHost, AWholeRound) {
    sim::QnMeter& meter = AddMeter();
    Com(kSourceCom).Add<sim::ErrorUnits>(1200000).meters[2] = {.constant = 1200, .error = 0.5};
    // An uncorrected output would be off by 0.5 %, 1.1 V at 220 V, ten times the tolerance of the
    // readings below. So they also prove that the correction worked.
    source->gain_error = 0.005;

    RaiseVA(0, 10, 20, 50, 0, 0, 90, 80);
    ASSERT_EQ(PutOut(1), kOk);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kWriteBack));
    EXPECT_THAT(meter.overloads, IsEmpty());

    ASSERT_EQ(ReadMeter(), kOk);
    constexpr double kSin60 = 0.8660;
    // Voltages, currents and angles run A, B, C. Then come reactive power as A, B, C, apparent
    // power as B, C, A and active power as C, A, B. Phase A at 220 V, 2.5 A and 60 degrees has 550
    // VA and 275 W, in slots 14 and 16.
    const double expected[] = {220,          198,          176,          2.5, 2.5, 2.5, 60,  60,  60,
                               550 * kSin60, 495 * kSin60, 440 * kSin60, 495, 440, 550, 220, 275, 247.5};
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
        EXPECT_NEAR(std::stod(texts[slot]), expected[slot], expected[slot] * 0.0005) << slot;
    }

    const char* answer = nullptr;
    qk_answer error{};
    EXPECT_EQ(ErrorCircles_gFun(kPort, 2, 2, 2000, 0, &answer, 0), kOk);
    EXPECT_EQ(ErrorOrder_gFun(kPort, 2, 2, 0, &error), kOk);
    EXPECT_NEAR(std::stod(error.first), 0.5, 0.001);

    // The pause puts 220 V on all three phases, not the 198 V and 176 V that stood on B and C
    // before it.
    Source_Pause_gSub(kPort);
    EXPECT_THAT(source->set_point.u, Each(220));
    EXPECT_THAT(source->set_point.i, Each(0));
    EXPECT_EQ(SourceClear_Fun(kPort), kOk);
    EXPECT_TRUE(IsOff());
}

TEST_F(PortNameHost, CodesBecomeTheSetPoint) {
    AddMeter();
    // 259 is 256 + 3 and reaches the same port as COM3, though other letters stand before it. 20 %
    // of 10 A is 2 A, on phase B alone. The angle is 180 - 36.87 because the output is reversed;
    // 36.87 degrees belongs to a cosine of 0.8, though the text reads 0.86C.
    EXPECT_EQ(OutPutData_gSub(0, 0, "xyz259", 5, 1, 0x101, 100, 10, 60, "IB", 20, "0.86C", 0, 0, 0, 0), kOk);
    EXPECT_THAT(source->set_point.i, ElementsAre(0, 2, 0));
    EXPECT_NEAR(source->set_point.phi[1], 180 - 36.87, 1e-9);
    EXPECT_EQ(source->set_point.angle_ub, 240);

    InitHarmonicSetting(1);
    // A frequency of 0 gives 60 Hz here, as in the call before.
    EXPECT_EQ(OutPutData_gSub(0, 0, kPort, 8, 2, 0, 100, 10, 0, "other", 20, "1.0", 0, 0, 0, 0), kOk);
    EXPECT_THAT(source->set_point.u, ElementsAre(100, 0, 0));
    EXPECT_THAT(source->set_point.phi, Each(0));
    EXPECT_EQ(source->set_point.frequency, 60);
    EXPECT_EQ(GetSignalWaveType(), 1);

    source->writes.clear();
    // The four texts are cut to a byte each and go out in the order third, fourth, first, second:
    // -1 becomes FF and 260 becomes 04. The failing calls below add no write.
    EXPECT_EQ(AdjustMove_Fun(kPort, 0, "3", "260", "-1", "2"), kOk);
    EXPECT_EQ(AdjustMove_Fun(kPort, 0, "3", "x", "1", "2"), kFailed);
    EXPECT_EQ(PutOut(0, "COM"), kFailed);
    EXPECT_EQ(PutOut(0, "COM99"), kFailed);
    EXPECT_THAT(source->TakeWrites(), ElementsAre("0056: FF 02 03 04"));
}

// Byte 30 of the set-point is 2 when its voltages are line voltages, which a three-wire output gives at load.
// A set-point that only takes the current away keeps the voltages that it had, and their byte: a pause read
// as phase voltages would put the line voltages up by a factor of 1.73.
TEST_F(PortNameHost, TheSetPointReadsItsVoltagesByItsOwnWiring) {
    const auto line_voltages_flag = [&] { return Hex(LastWrite(kSetPoint)).at(30); };
    AddMeter();
    ASSERT_EQ(OutPutData_gSub(0, 0, kPort, 1, 0, 0, 100, 5, 50, "IABC", 100, "1.0", 0, 0, 0, 0), kOk);
    EXPECT_EQ(line_voltages_flag(), 2);

    Wire<sim::QnMeter>("QN8626C-77");
    Set_OutPutMode(1);
    const struct {
        std::function<void()> after_three_wire;
        int flag;
    } cases[] = {
        {[] { EXPECT_EQ(PutOut(), kOk); }, 0},
        {[] { Source_Pause_gSub(kPort); }, 2},
        {[] { Power_Pause(kSourceCom); }, 2},
    };
    for (const auto& [after_three_wire, flag] : cases) {
        ASSERT_TRUE(Adjust(100, 5, 2));
        EXPECT_EQ(line_voltages_flag(), 2);
        after_three_wire();
        EXPECT_EQ(line_voltages_flag(), flag);
    }
}

TEST_F(PortNameHost, ClearingDependsOnTheSourceAlone) {
    EXPECT_EQ(SourceClear_Fun(kPort), kOk) << "before any output, and without a meter";
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint));

    Wire<sim::QnMeter>("QN8626C-77");
    ASSERT_TRUE(Adjust(100, 5, 2));
    Com(kMeterCom).unplugged = true;
    // The refused set-point is what makes the clear fail. Once that is lifted, the clear succeeds
    // with the meter still unplugged.
    source->refused = {kSetPoint};
    EXPECT_EQ(SourceClear_Fun(kPort), kFailed);
    source->refused = {};
    EXPECT_EQ(SourceClear_Fun(kPort), kOk);
    EXPECT_TRUE(IsOff());
}

TEST_F(PortNameHost, PauseTakesTheCurrentAwayThoughTheMeterIsDead) {
    Wire<sim::QnMeter>("QN8626C-77");
    ASSERT_TRUE(Adjust(100, 5, 2));
    Com(kMeterCom).unplugged = true;
    Source_Pause_gSub(kPort);
    EXPECT_THAT(source->set_point.i, Each(0));
}

TEST_F(PortNameHost, AValueThatIsNotFiniteIsRefusedAndDoesNotKeepTheOutputOn) {
    AddMeter();
    constexpr float kInfinite = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{kInfinite, 5}, {220, kInfinite}, {220, std::nanf("")}};
    for (const bool by_tables : {false, true}) {
        RevisebySoftware(by_tables);
        for (const auto& [volts, amperes] : cases) {
            ASSERT_EQ(PutOut(), kOk);
            EXPECT_EQ(OutPutData_gSub(0, 0, kPort, 5, 0, 0, volts, amperes, 50, "", 100, "1.0", 0, 0, 0, 0),
                      kFailed);
            EXPECT_EQ(SourceClear_Fun(kPort), kOk);
            EXPECT_TRUE(IsOff());
        }
    }
}

TEST_F(PortNameHost, AnEarlierStopHoldsNothingUp) {
    AddMeter();
    EXPECT_TRUE(Power_Off(kSourceCom));
    EXPECT_EQ(PutOut(), kOk);

    SourceTestStop();
    Source_Pause_gSub(kPort);
    EXPECT_THAT(source->set_point.i, Each(0));

    // This stop falls into the running output and ends it. The one above came before its call and
    // had no effect.
    Post(1, [] { SourceTestStop(); });
    EXPECT_EQ(PutOut(), kFailed);
}

TEST_F(PortNameHost, AStopForAnInterruptedCallStaysPending) {
    Wire<sim::QnMeter>("QN8626C-77");
    // The pause runs inside the waits of Adjust, right after the stop. If it used the stop up as
    // its own, Adjust would run on to success.
    Post(1.5, [] {
        SourceTestStop();
        Source_Pause_gSub(kPort);
    });
    EXPECT_FALSE(Adjust());
    EXPECT_EQ(LastError(), "中断执行");
}

TEST_F(PortNameHost, AReadingThatFailsSaysSoInItsFirstText) {
    EXPECT_EQ(OperationHC_Fun(0, kPort, "55", 2, 0, texts.data()), kOk);
    EXPECT_EQ(Com(kSourceCom).times_opened, 0);
    EXPECT_EQ(OperationHC_Fun(0, kPort, "55", 3, 0, nullptr), kFailed);

    // Register 0 holds the source's version. When that can't be read the texts stay untouched;
    // when only the meter is silent they are filled, with the failure in the first.
    source->refused = {0x0000};
    EXPECT_EQ(ReadMeter(), kFailed);
    EXPECT_THAT(texts, Each(nullptr));

    source->refused = {};
    EXPECT_EQ(ReadMeter(), kFailed);
    EXPECT_STREQ(texts[0], "RECV_BAD");
    EXPECT_STREQ(texts[17], "");
}

TEST_F(PortNameHost, OlderSourcesAreReadInTheirOwnWay) {
    // The version in register 0 decides how a reading is done. For 020C the voltage and the
    // current stand in the first two texts.
    source->registers[0x0000] = 0x020C;
    AddMeter(sim::QnMeter::Kind::SinglePhase);
    source->set_point = {.frequency = 50, .u = {220}, .i = {5}};
    OutPutData_gSub(0, 0, kPort, 0, 0, 0, 220, 5, 50, "IA", 100, "1.0", 0, 0, 0, 0);
    EXPECT_EQ(ReadMeter(), kOk);
    EXPECT_EQ(std::stod(texts[0]), 220);
    EXPECT_EQ(std::stod(texts[1]), 5);

    Reload();
    source->registers[0x0000] = 0x010C;
    // 55F0 is 22000 hundredths of a volt. Version 010C takes its reading from this register of the
    // source.
    source->Set(0x003A, Hex("55F0"));
    EXPECT_EQ(ReadMeter(), kOk);
    EXPECT_EQ(std::stod(texts[0]), 220);

    Reload();
    source->registers[0x0000] = 0x030C;
    EXPECT_EQ(ReadMeter(), kOk);
    // For 030C the first text is the version itself, and the call still succeeds.
    EXPECT_STREQ(texts[0], "030C");
}

}  // namespace
}  // namespace qkcom
