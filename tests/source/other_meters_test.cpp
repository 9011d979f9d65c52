// Outputs against the standard meters that the correction treats in a way of their own.
#include <cmath>

#include "tests/sim/instruments/a3_wire.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::Bytes;
using sim::Quantities;
using sim::Source;

// Fills its registers from the source's output whenever it is read.
class ModbusMeter : public sim::ModbusSlave {
public:
    // The meter refers to the source without owning it, so the source has to outlive the meter.
    explicit ModbusMeter(const Source& source, int address = 55) : ModbusSlave(address), source_(source) {}

private:
    // Called for phases 0, 1 and 2 in turn at each read, before the reply is built. An override
    // puts its readings into the registers in the scale of its own model.
    virtual void Measure(const Quantities& output, int phase) = 0;

    // Refreshing all three phases first makes a reply show the output at the moment of the read,
    // whichever registers are asked for. Side effects of an override, such as the overload notes
    // of Vd6222b, therefore also happen when only a range is read back.
    Bytes Read(int first, int count) override {
        for (const int phase : {0, 1, 2}) Measure(source_.Output(), phase);
        return ModbusSlave::Read(first, count);
    }

    const Source& source_;
};

// Voltmeter and ammeter in one, with a voltage transformer of 1 and a current transformer of 5.
class PanelMeter : public ModbusMeter {
    using ModbusMeter::ModbusMeter;

    void Measure(const Quantities& output, int phase) override {
        registers[0x0100] = 1;
        // Voltages go to registers 0 to 2 in hundredths of a volt, currents to 3 to 5 in
        // thousandths of an ampere: 220 V becomes 22000 and 5 A becomes 5000.
        Set(phase, sim::Field(std::lround(output.u[phase] * 100), 2));
        Set(3 + phase, sim::Field(std::lround(output.i[phase] * 1000), 2));
    }
};

class Vd6222 : public ModbusMeter {
public:
    using ModbusMeter::ModbusMeter;

    // Amperes that count as full scale in the current registers. Nothing here derives it from the
    // model name, so a test sets it to suit the name it wires.
    double current_range = 5;

private:
    void Measure(const Quantities& output, int phase) override {
        Set(2 * phase, sim::Long(std::lround(output.u[phase] * 1e4)));
        // The current is a share of its range, with 10000000 for all of it: 2.5 A in the 5 A range
        // gives 5000000. Voltage and angle are absolute, so 220 V gives 2200000.
        Set(6 + 2 * phase, sim::Long(std::lround(output.i[phase] / current_range * 1e7)));
        Set(50 + 2 * phase, sim::Long(std::lround(output.phi[phase] * 1e4)));
    }
};

// A VD-6222B keeps the voltage range that it is told, reports it with every reading and notes a reading
// beyond it. Its ranges are 600 V halved by the code: 600, 300, 150 and 75 V.
class Vd6222b : public ModbusMeter {
public:
    using ModbusMeter::ModbusMeter;

    // Gets one entry for each overloaded phase at each read and is not cleared here, so an empty
    // list at the end of a test speaks for all of its outputs.
    std::vector<double> overloads;  // volts

private:
    static constexpr int kVoltRangeSet = 92, kVoltRangeRead = 46;

    void Measure(const Quantities& output, int phase) override {
        const int code = registers[kVoltRangeSet];
        Set(kVoltRangeRead, sim::Long(code));
        Set(2 * phase, sim::Long(std::lround(output.u[phase] * 1e4)));
        Set(6 + 2 * phase, sim::Long(std::lround(output.i[phase] / 5 * 1e7)));
        // A tenth beyond the range is allowed. Code 2 means 150 V and a limit of 165 V, so 220 V
        // is noted there; code 1 means 300 V and lets it pass up to 330 V.
        if (output.u[phase] > 600.0 / (1 << code) * 1.1) overloads.push_back(output.u[phase]);
    }
};

class Qk6646m : public ModbusMeter {
public:
    explicit Qk6646m(const Source& source) : ModbusMeter(source, 0xB1) {}

private:
    void Measure(const Quantities& output, int phase) override {
        // Plain amperes and volts without scaling, with the currents placed before the voltages.
        Set(0x2200 + 2 * phase, sim::Single(output.i[phase]));
        Set(0x2206 + 2 * phase, sim::Single(output.u[phase]));
    }
};

// Every value gets a comma in front, so the list can follow a label directly; a caller that wants
// no leading comma cuts it off. std::to_string writes six decimals: 5 with a factor of 4 becomes
// ",20.000000".
std::string Listed(const std::array<double, 3>& values, double factor = 1) {
    std::string list;
    for (const double value : values) list += ',' + std::to_string(value * factor);
    return list;
}

// It keeps the voltage range that it is told, and notes a reading beyond it.
class K2008 : public sim::Instrument {
public:
    explicit K2008(const Source& source) : source_(source) {}

    Bytes Answer(const Bytes& request) override {
        // The range code is the character right after the five of "MAN;U". The request then
        // matches neither query below and gets an empty answer.
        if (request.starts_with("MAN;U")) volt_code = request[5];
        if (request == "U;I;\r") {
            return Bytes("U=") + volt_code + ',' + volt_code + ',' + volt_code + "\rI=25,25,25\r";
        }
        if (request != "?2;?1;?9;?21;\r") return {};
        const Quantities output = source_.Output();
        // Codes '1' to '4' select 65, 130, 260 and 520 V, and at() throws for a code outside them.
        // Only phase A is compared, at the moment of the reading: code '3' tolerates 286 V.
        if (output.u[0] > kVoltRanges.at(volt_code - '1') * 1.1) overloads.push_back(output.u[0]);
        Bytes reply =
            "EA" + Listed(output.u) + "\rEB" + Listed(output.i) + "\rEI" + Listed(output.phi) + '\r';
        // Spaces after "EA" bring the reply to 121 characters. With three digits before each
        // decimal point the text has 108, so 13 are added. A text longer than 121 would wrap the
        // unsigned difference, so the values must stay short.
        reply.insert(2, 121 - reply.size(), ' ');
        return reply;
    }

    // Starts in the highest range, so the first output of a test finds the meter too high rather
    // than too low.
    char volt_code = '4';
    std::vector<double> overloads;  // volts

private:
    static constexpr std::array<double, 4> kVoltRanges{65, 130, 260, 520};
    const Source& source_;
};

// With the coil 500 A : 100 A : 400 V.
class Qk8244 : public sim::Instrument {
public:
    explicit Qk8244(const Source& source) : source_(source) {}

    Bytes Answer(const Bytes& request) override {
        // Only the first command of a request is served, and the reply is framed with the same
        // head as the request.
        return sim::A3Frame(Serve(sim::A3Bodies(request, sim::kA4Head).at(0)), sim::kA4Head);
    }

    std::string ranges = "1,400,400,400,1,100,100,100;";

private:
    std::string Serve(const std::string& command) {
        const std::array<double, 3> amperes = source_.Output().i;
        if (command == "READ:MEA=?;") {
            // The coil turns 500 A into 100 A, hence the factor 5, and gives 400 V at those 100 A,
            // hence the factor 4. For 5 A from the source the meter reports 25 A and then 20 V.
            // The first list loses its leading comma because it follows the equals sign.
            return "READ:MEA=" + Listed(amperes, 5).substr(1) + Listed(amperes, 4) + ",0,0,0,0,0,0;";
        }
        if (command == "READ:STALL=?;") return "READ:STALL=" + ranges;
        // The text after the ten characters of "SET:STALL=" is kept as it came and returned by the
        // query above. Other commands are acknowledged too, without any effect.
        if (command.starts_with("SET:STALL=")) ranges = command.substr(10);
        return "SET:OK;";
    }

    const Source& source_;
};

// The parameter says whether the output takes the second edition's two calls.
class OtherMeters : public OutputTest, public testing::WithParamInterface<bool> {
protected:
    // The gain error of 0.5 % would turn 220 V into 221.1 V, so a test can tell a corrected output
    // from an uncorrected one. It is set anew at each call; a test that needs another error must
    // change it during the output. The second edition's correcting call runs only if its output
    // succeeded.
    bool Corrected(double volts = 220, double amperes = 5, int wiring = 1) const {
        source->gain_error = 0.005;
        return GetParam() ? AdjustNew(volts, amperes, wiring) && Adjust_Revise_New()
                          : Adjust(volts, amperes, wiring);
    }

    // A panel meter's last digit has to move for its reading to count as new.
    void WirePanelMeter(const std::string& name) {
        Wire<PanelMeter>(name);
        source->noise = 0.0002;
    }
};

INSTANTIATE_TEST_SUITE_P(BothEditions, OtherMeters, testing::Bool());

TEST_P(OtherMeters, APanelMeterCorrectsOnlyWhatItMeasures) {
    WirePanelMeter("YT194I");
    ASSERT_TRUE(Corrected(0, 5)) << LastError();
    EXPECT_THAT(source->Output().i, Each(DoubleNear(5, 0.003)));
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kCurrentsWriteBack));

    for (const std::string name : {"YT194U", "PS194U"}) {
        WirePanelMeter(name);
        ASSERT_TRUE(Corrected(220, 0)) << LastError();
        EXPECT_THAT(source->Output().u, Each(DoubleNear(220, 0.1)));
        // The write-back is long only for the PS194U in the second edition; the other three
        // combinations send the short one.
        EXPECT_THAT(Hex(LastWrite(kWriteBack)), SizeIs(name == "PS194U" && GetParam() ? 28 : 6)) << name;
    }
}

TEST_P(OtherMeters, AnAmmeterGivesUpAtHalfTheCurrent) {
    WirePanelMeter("YT194I");
    // The error has to come from the callback, since Corrected() sets its own beforehand. With
    // -0.6 only 2 A of the 5 A arrive, less than half, and no write-back may follow the set-point.
    source->OnChange([&] { source->gain_error = -0.6; });
    EXPECT_FALSE(Corrected(0, 5));
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint));
}

TEST_P(OtherMeters, TheK2008WritesBackAgainForASmallRemainder) {
    // The remainder after the first write-back decides: 0.0002 is 0.044 V at 220 V and brings a
    // second one, while 0.001, or 0.22 V, is left standing.
    for (const auto& [drift, write_backs] : {std::pair{0.0, 1}, {0.0002, 2}, {0.001, 1}}) {
        Wire<K2008>("MTE-K2008");
        // The callback owns a copy of the drift and empties it on first use, so a second
        // write-back does not shift the output again. The outer value stays intact for the
        // expectations below.
        source->OnChange([this, drift = drift]() mutable {
            if (source->writes.back().first == kWriteBack) source->gain_error += std::exchange(drift, 0);
        });
        ASSERT_TRUE(Corrected()) << LastError();
        EXPECT_NEAR(source->Output().u[0], write_backs == 2 ? 220 : 220 * (1 + drift), 0.02);
        EXPECT_EQ(std::ranges::count(TakeRegisters(), kWriteBack), write_backs) << drift;
    }

    // A second one that the source does not take leaves the remainder.
    Wire<K2008>("MTE-K2008");
    source->OnChange([this] {
        if (source->writes.back().first != kWriteBack) return;
        source->gain_error += 0.0002;
        // Refusing only now lets the first write-back through and stops the second.
        source->refused = {kWriteBack};
    });
    EXPECT_FALSE(Corrected());
    EXPECT_EQ(LastError(), "信号源输出失败");
}

using MteMeter = OutputTest;

TEST_F(MteMeter, TheK2008ClimbsEachOfItsVoltageRangesBeforeTheOutput) {
    const K2008& meter = Wire<K2008>("MTE-K2008");
    // The order skips ranges on the way up and on the way down, such as from 65 V to 260 V, so a
    // range set too late would leave a note in overloads.
    for (const auto& [volts, code] : {std::pair{57.7, '1'}, {220, '3'}, {400, '4'}, {100, '2'}, {250, '3'}}) {
        ASSERT_TRUE(Adjust(volts, 5)) << LastError();
        EXPECT_EQ(meter.volt_code, code) << volts;
    }
    EXPECT_THAT(meter.overloads, IsEmpty());
}

// Its 150 V range lies on the step of 240 V in the steps of most meters: 220 V has to go to 300 V before.
TEST_F(MteMeter, TheVd6222bClimbsEachOfItsVoltageRangesBeforeTheOutput) {
    const Vd6222b& meter = Wire<Vd6222b>("VD-6222B");
    // 280 V is expected in the 600 V range, although the 300 V range could hold it.
    for (const auto& [volts, code] :
         {std::pair{57.7, 3}, {100, 2}, {220, 1}, {57.7, 3}, {280, 0}, {100, 2}}) {
        ASSERT_TRUE(Adjust(volts, 5)) << LastError();
        EXPECT_EQ(meter.registers.at(92), code) << volts;
    }
    EXPECT_THAT(meter.overloads, IsEmpty());
}

TEST_P(OtherMeters, OnlyTheFirstEditionEndsAtAStopDuringTheK2008sPause) {
    Wire<K2008>("MTE-K2008");
    // The emptied drift also guards the stop: it is posted once, one second after the first
    // write-back, even though the second edition writes back twice.
    source->OnChange([this, drift = 0.0002]() mutable {
        if (source->writes.back().first != kWriteBack || drift == 0) return;
        source->gain_error += std::exchange(drift, 0);
        Post(1, SourceTestStop);
    });
    EXPECT_EQ(Corrected(), GetParam());
    EXPECT_EQ(LastError(), GetParam() ? "" : "中断执行");
    EXPECT_EQ(std::ranges::count(TakeRegisters(), kWriteBack), GetParam() ? 2 : 1);
}

TEST_P(OtherMeters, TheQk6646mIsWatchedButNotWrittenBack) {
    Wire<Qk6646m>("QK6646M");
    ASSERT_TRUE(Corrected()) << LastError();
    EXPECT_THAT(TakeRegisters(), ElementsAre(0x0214, kSetPoint));
    EXPECT_EQ(GetAlarmLedState(), 2);
}

TEST_P(OtherMeters, TheVd6222GoesIntoThreeWireOnlyAfterTheWriteBack) {
    for (const int wiring : {1, 2}) {
        Wire();
        model = "VD-6222D,3,5";
        // The meter shares the source's line here, and both note the time of their writes, which
        // the comparison below relies on.
        const Vd6222& meter = Com(kSourceCom).Add<Vd6222>(*source);
        ASSERT_TRUE(Corrected(220, 5, wiring)) << LastError();
        EXPECT_NEAR(source->Output().i[0], 5, 0.001);

        std::vector<std::string> expected, afterwards;
        if (GetParam()) expected.emplace_back("04 00 00 00");  // the code of the range setting, once more
        if (wiring == 2) expected.emplace_back("04 00 00 01");
        // Keeps what the meter was sent from the source's last write on. Register 0x0400 with the
        // value 1 is spelled "04 00 00 01".
        for (const sim::RegisterWrite& write : meter.writes) {
            if (write.time < source->writes.back().time) continue;
            afterwards.push_back(Spell(sim::Field(write.first, 2) + write.data));
        }
        EXPECT_EQ(afterwards, expected);
    }
}

// A VD-6222 that did not take its three-wire mode again would measure the next output four-wire.
TEST_P(OtherMeters, AVd6222ThatRefusesItsThreeWireModeFailsTheOutput) {
    for (const int wiring : {1, 2}) {
        Wire();
        model = "VD-6222D,3,5";
        Vd6222& meter = Com(kSourceCom).Add<Vd6222>(*source);
        // The refusal starts with the write-back, so the settings before the output still succeed.
        // In the second edition the repeated range code meets it as well, and with wiring 1 the
        // output has to succeed all the same.
        source->OnChange([&] {
            if (source->writes.back().first == kWriteBack) meter.refused = {0x0400};
        });
        EXPECT_EQ(Corrected(220, 5, wiring), wiring == 1) << wiring;
        EXPECT_EQ(LastError(), wiring == 1 ? "" : "恢复三相三线量程失败") << wiring;
    }
}

TEST_P(OtherMeters, OnlyTheSecondEditionCorrectsAgainstAVd6222D9) {
    Wire<Vd6222>("VD-6222D9").current_range = 10;
    ASSERT_TRUE(Corrected()) << LastError();
    EXPECT_EQ(TakeRegisters().back(), GetParam() ? kWriteBack : kSetPoint);
}

using CoilMeter = OutputTest;

TEST_F(CoilMeter, TheQk8244FollowsTheCoilsVoltageUpAndDownAndCorrectsTheCurrent) {
    const Qk8244& meter = Wire<Qk8244>("QK8244");
    source->gain_error = 0.005;
    SetRCoilPara(1, 0, 500, 100, 400);
    // The amperes are those of the coil's primary side, so the source delivers a fifth. For 25 A
    // that is 5 A and, at 4 V per ampere, 20 V, which gives the ranges 20 and 5.
    const std::pair<double, const char*> points[] = {
        {25, "1,20,20,20,1,5,5,5;"}, {250, "1,200,200,200,1,50,50,50;"}, {5, "1,4,4,4,1,1,1,1;"}};
    for (const auto& [amperes, ranges] : points) {
        ASSERT_TRUE(Adjust(220, amperes)) << LastError();
        EXPECT_EQ(meter.ranges, ranges);
        // The 220 V asked for must not appear: with the coil, only currents are put out.
        EXPECT_THAT(source->Output().u, Each(0));
        EXPECT_THAT(source->Output().i, Each(DoubleNear(amperes / 5, amperes / 5 * 0.0002)));
        EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kCurrentsWriteBack));
    }
}

}  // namespace
}  // namespace qkcom
