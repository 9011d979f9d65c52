// Outputs that are no plain sine: what reaches the source, and in which order.
#include <cmath>
#include <map>
#include <numbers>

#include "foundation/text/text.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::Source;

// Drives the host's calls against a simulated source and meter, then checks the register blocks
// that reached the source and their order. A wave takes one of two roads: a table of harmonics,
// sent as records of order, angle and content, or a synthesised wave, sent as the samples of six
// channels, which Analyse turns back into angles and contents. A test wires a source whose flags
// decide the road's details, selects a wave, and then calls an output function such as Adjust.
// TakeRegisters empties the list it returns, so a later expectation sees new writes only.
constexpr int kPerPhase = 0x0002;
// A source with this flag gets kRise once a table of harmonics is loaded. A synthesised wave goes
// out without it, even to such a source.
constexpr int kRaisesOnCommand = 0x0100;

constexpr int kDipSetUp = 0x0122;
constexpr int kLoadPattern = 0x0200;
constexpr int kRise = 0x0212;
// One block serves a source without kPerPhase. With the flag, phases A, B and C have blocks of
// their own at 0x0306, 0x0308 and 0x030A.
constexpr int kHarmonics = 0x0300;
// Harmonics as the meter measured them, sent in the correction rounds that follow the output.
constexpr int kMeasuredU = 0x0302;
constexpr int kMeasuredI = 0x0304;

class Waves : public OutputTest {
protected:
    // The source is asked for its kind at once, as an earlier call of the host would have done.
    sim::Qk8622b& WireSource(int flags) {
        sim::Qk8622b& meter = Wire("QK8622B", Source::kWithFlags, flags);
        VFall_Times(0, kSourceCom);
        return meter;
    }

    // A block of harmonics, from the records of its filled cells.
    static std::string Block(const std::string& voltages, const std::string& currents) {
        // A record is five bytes: the order, then the angle and the content in hundredths, so "05
        // 3C8C 07D0" is order 5 at 155.00 degrees with 20.00 percent. Ten records for the voltages
        // and ten for the currents make 100 bytes, and resize fills the unused cells with zeros.
        sim::Bytes block = Hex(voltages);
        block.resize(50);
        block += Hex(currents);
        block.resize(100);
        return Spell(block);
    }

    // The 720 samples that a channel was last sent.
    std::vector<int> Samples(int channel) const {
        std::vector<int> samples;
        // A channel takes three consecutive blocks from 0x0102 on, so channel 5 lies at 0x0111 to
        // 0x0113. Channels 0 to 2 are the voltages of phases A to C, 3 to 5 the currents.
        for (const int block : {0, 1, 2}) {
            // Read as unsigned char, so that samples above 127 stay positive.
            for (const unsigned char byte : Hex(LastWrite(0x0102 + 3 * channel + block))) {
                samples.push_back(byte);
            }
        }
        return samples;
    }

    // The angle of one order in a channel's samples, and its content in percent of the fundamental.
    std::pair<double, double> Analyse(int channel, int order) const {
        const std::vector<int> samples = Samples(channel);
        // Correlates the samples with a sine and a cosine of order k. Sample n stands at n half
        // degrees, hence pi / 360. The 720 samples span one full period, so the constant 128 of
        // the zero line cancels out of both sums.
        const auto phasor = [&](int k) {
            std::pair<double, double> sum;
            for (int n = 0; const int sample : samples) {
                sum.first += sample * std::sin(k * n * std::numbers::pi / 360);
                // The minus sign makes a lagging angle positive: sin(kx - 30) gives 30. The index
                // advances here, after both sums have used it.
                sum.second -= sample * std::cos(k * n++ * std::numbers::pi / 360);
            }
            return sum;
        };
        const auto [x, y] = phasor(order);
        const auto [x1, y1] = phasor(1);
        // Adding 360 before fmod brings the negative angles of atan2 into 0 to 359. The content is
        // a ratio to order 1, so it means something only for a channel that has a fundamental.
        return {std::fmod(std::round(std::atan2(y, x) * 180 / std::numbers::pi) + 360, 360),
                std::round(100 * std::hypot(x, y) / std::hypot(x1, y1))};
    }

    std::vector<double> StartAngles(std::initializer_list<int> channels) const {
        std::vector<double> angles;
        for (const int channel : channels) angles.push_back(Analyse(channel, 1).first);
        return angles;
    }
};

TEST_F(Waves, APresetIsLoadedCorrectedTwiceAndDroppedAgain) {
    sim::Qk8622b& meter = WireSource(0);
    // The meter reports slightly less than the preset asks for: 154.5 degrees becomes 3C5A and
    // 19.8 percent 07BC in the measured block below. It reports nothing for order 7, whose fields
    // go out as zeros.
    meter.u_harmonics[0][5] = {154.5, 19.8};
    InitHarmonicSetting(12);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(LastWrite(kHarmonics), Block("05 3C8C 07D0  07 3C8C 09C4", ""));
    EXPECT_EQ(Hex(LastWrite(kSetPoint)).back(), 12);
    EXPECT_EQ(LastWrite(kMeasuredU), "00 05 3C 5A 07 BC 00 07 00 00 00 00");
    // Two rounds of correction follow the set point, each closed by a write-back. The preset has
    // no current harmonics, so kMeasuredI is not sent.
    EXPECT_THAT(TakeRegisters(), ElementsAre(kHarmonics, kSetPoint, kMeasuredU, kMeasuredU, kWriteBack,
                                             kMeasuredU, kMeasuredU, kWriteBack));

    // Dropping the table writes an empty block at once, without waiting for Adjust. The second
    // call finds nothing left to drop and writes nothing.
    InitHarmonicSetting(0);
    InitHarmonicSetting(0);
    EXPECT_EQ(LastWrite(kHarmonics), Block("", ""));
    EXPECT_THAT(TakeRegisters(), SizeIs(1));
}

TEST_F(Waves, Presets) {
    const std::string square = "03 0000 0BB8  05 0000 0708  07 0000 0578  0B 0000 0384  0D 0000 01F4";
    const std::string peaked = "03 4650 0BB8  05 0000 0708  07 4650 0578  0B 4650 0384  0D 0000 01F4";
    // Adjoining literals join without a space between the records, which Hex can still read
    // because each literal ends on a whole byte.
    const std::string pulsed =
        "03 4650 1F40  05 0000 1770  07 4650 0FA0  09 0000 0898  0B 4650 04B0  0D 0000 01F4  0F 4650 00C8"
        "11 0000 0064  13 4650 0032";
    // Wave type, voltage records, current records. An angle of 4650 is 180.00 degrees, and 0BB8 is
    // 30.00 percent.
    const std::tuple<int, std::string, std::string> presets[] = {
        {6, "03 4650 017C  05 4650 00F0  07 4650 00AA  0B 4650 006E  0D 4650 0050", square},
        {7, "03 0000 017C  05 4650 00F0  07 0000 00AA  0B 0000 006E  0D 4650 0050", peaked},
        {11,
         "03 0000 017C  05 4650 00F0  07 0000 00AA  09 4650 0096  0B 0000 006E  0D 4650 0050  0F 0000 003C"
         "11 4650 0028  13 0000 001E",
         pulsed},
        {10, "", "02 2328 01F4  03 4E20 0708  04 2AF8 03E8  05 32C8 19C8  07 1388 1388"},
        {20, "",
         "02 6978 1094  04 6978 0350  06 6978 016C  08 6978 00CA  0A 6978 0080  0C 6978 005A  0E 6978 0042"
         "10 6978 0032  12 6978 0028"},
        {21, "", square},
        {22, "", peaked},
        {23, "", pulsed},
    };
    WireSource(kPerPhase);
    Set_NoRevise(1);
    for (const auto& [wave_type, voltages, currents] : presets) {
        InitHarmonicSetting(wave_type);
        ASSERT_TRUE(Adjust());
        // A preset applies to the three phases alike, so their blocks must be equal.
        for (const int block : {0x0306, 0x0308, 0x030A}) {
            EXPECT_EQ(LastWrite(block), Block(voltages, currents)) << wave_type;
        }
    }
}

TEST_F(Waves, HarmonicsPerPhaseAreRaisedAndThenCorrected) {
    sim::Qk8622b& meter = WireSource(kPerPhase | kRaisesOnCommand);
    meter.u_harmonics[1][3] = {29, 9.9};
    // Channel 4 is the voltage of phase B. The second call for order 3 replaces the first, so the
    // block holds one record with 10 percent at 30 degrees.
    SetHarmValue2019(4, 3, 50, 0);
    SetHarmValue2019(4, 3, 10, 30);
    // Channel 1 means the currents of all phases. An angle of -90 is sent as 270.00, which is
    // 6978.
    SetHarmValue2019(1, 5, 20, -90);
    // There is no channel 9, so order 7 must turn up in neither of the blocks compared below.
    SetHarmValue2019(9, 7, 1, 0);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(LastWrite(0x0306), Block("", "05 6978 07D0"));
    EXPECT_EQ(LastWrite(0x0308), Block("03 0BB8 03E8", "05 6978 07D0"));
    EXPECT_THAT(LastWrite(kMeasuredU), HasSubstr("02 03 0B 54 03 DE"));
    EXPECT_THAT(TakeRegisters(), ElementsAre(0x0306, 0x0308, 0x030A, kSetPoint, kWriteBack, kRise, kMeasuredU,
                                             kMeasuredI, kMeasuredU, kMeasuredI));
}

TEST_F(Waves, TheOtherHarmonicReadSendsVoltagesWithoutAngles) {
    sim::Qk8622b& meter = WireSource(kRaisesOnCommand);
    meter.u_harmonics[0][3] = meter.i_harmonics[0][3] = {29, 9.9};
    // In this mode the measured voltages go out with an angle of 0000, although the meter reports
    // 29 degrees; the currents keep theirs as 0B54. The contents are sent in both cases.
    SetHarmReviseMode(1);
    SetHarmValue2019(2, 3, 10, 30);
    ASSERT_TRUE(Adjust());
    EXPECT_THAT(LastWrite(kMeasuredU), testing::StartsWith("00 03 00 00 03 DE"));
    EXPECT_THAT(LastWrite(kMeasuredI), testing::StartsWith("01 03 0B 54 03 DE"));

    TakeRegisters();
    // A refused correction does not fail the output: Adjust still succeeds, but it sends no
    // measured currents after the refusal.
    source->refused = {kMeasuredU};
    SetHarmValue2019(2, 3, 10, 30);
    EXPECT_TRUE(Adjust());
    EXPECT_THAT(TakeRegisters(), ElementsAre(kHarmonics, kSetPoint, kWriteBack, kRise));
}

TEST_F(Waves, AChannelHoldsTenOrdersAndSingleHarmonicsReplaceItsFirstThree) {
    WireSource(0);
    // Orders 2 to 11 fill the ten places of the channel, and order 12 finds none.
    for (int order = 2; order <= 12; ++order) SetHarmValue2019(7, order, 1, 0);
    const double angles[] = {10, 20, 30}, voltages[] = {1, 2, 3}, currents[] = {4, 5, 6};
    const int32_t orders[] = {21, 22, 23};
    // The number after an array is its highest index, not its length. Here the orders claim one
    // element fewer than the angles, and the next call has no voltages. Both calls must leave the
    // wave type at 9, which the single orders above selected.
    Set_Harmonic_Data(angles, 2, orders, 1, voltages, 2, currents, 2);
    Set_Harmonic_Data(angles, 2, orders, 2, nullptr, 2, currents, 2);
    EXPECT_EQ(GetSignalWaveType(), 9);

    Set_Harmonic_Data(angles, 2, orders, 2, voltages, 2, currents, 2);
    ASSERT_TRUE(Adjust());
    const std::string block = LastWrite(kHarmonics), set_point = LastWrite(kSetPoint);
    // Orders 21 to 23 take the places of 2, 3 and 4, and 5 to 11 stay behind them. The table gives
    // contents in hundredths, so 1 percent is 0064.
    EXPECT_EQ(block, Block("15 03E8 0064  16 07D0 00C8  17 0BB8 012C",
                           "15 03E8 0190  16 07D0 01F4  17 0BB8 0258  05 0000 0064  06 0000 0064"
                           "07 0000 0064  08 0000 0064  09 0000 0064  0A 0000 0064  0B 0000 0064"));
    // The set point repeats the three single harmonics: angles in hundredths, then the orders,
    // then the contents of voltage and current in whole percent.
    EXPECT_EQ(Hex(set_point).substr(31),
              Hex("02 03E8 07D0 0BB8 0015 0016 0017 0001 0002 0003 0004 0005 0006"));

    Set_Harmonic_Data1(21, 22, 23, 10, 20, 30, 1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(LastWrite(kHarmonics), block);
    EXPECT_EQ(LastWrite(kSetPoint), set_point);
}

TEST_F(Waves, TheLogShowsWhatTheTableTakesAndRefuses) {
    StartLog();
    WireSource(0);
    // Orders come first here, then angles, then the contents of voltages and currents. The log
    // prints six significant digits, so 12.34567 appears as 12.3457.
    Set_Harmonic_Data1(3, 5, 7, 30, 0, 12.34567, 1, 2, 3, 4, 5, 6);
    InitHarmonicSetting(12);
    InitHarmonicSetting(0);
    // Channel 7, the current of phase B, also fills the table common to all currents, channel 1.
    // The eleventh order therefore finds no room in either, and the log has a line for each.
    for (int order = 2; order <= 12; ++order) SetHarmValue2019(7, order, 1.5, 90);
    SetHarmValue2019(-1, 3, 1, 0);
    SetHarmValue("U", 52, 1, 0);
    SetHarmStandard(1, kMissingCom);
    const std::string lines[] = {
        "Set_Harmonic_Data1=Ang1-30,Ang2-0,Ang3-12.3457,Num1-3,Num2-5,Num3-7,Volt1-1,Volt2-2,Volt3-3,Curr1-4,"
        "Curr2-5,Curr3-6",
        "XieBo_output_dta=5,155,20||0,0;7,155,25||0,1;5,155,20||3,0;7,155,25||3,1;5,155,20||4,0;7,155,25||4,"
        "1;"
        "5,155,20||5,0;7,155,25||5,1;",
        "InitHarmSettingOK=xiebo_output_OK",
        "SetHarmValue2019_uiflag7_harmNum2=harmvalue:1.5,harmang90",
        "AddHarmNum7U,I,Ua,Ub,Uc,Ia,Ib,Ic=0,10,0,0,0,0,10,0",
        "AddHarmNum1=no place to add data",
        "AddHarmNum7=no place to add data",
        "SetHarmValue2019=no such channel:-1",
        "SetHarmValue=no such order:52",
        "SetHarmStandard=open commport failed:portnum:" + std::to_string(kMissingCom),
    };
    // The matcher accepts further lines and any order, so this pins the wording of the lines but
    // not their sequence.
    EXPECT_THAT(TakeLog(), testing::IsSupersetOf(lines));
}

TEST_F(Waves, ASynthesisedWaveGoesOutInEighteenBlocksAndUsesUpItsList) {
    WireSource(kRaisesOnCommand);
    SetHarmValue("U", 3, 10, 0);
    SetHarmValue("U2", 3, 30, 45);
    SetHarmValue("I1", 5, 1, 70);
    // "UI" sets the content of voltages and currents but leaves their angles alone: I1 moves from
    // 1 to 20 percent and stays at 70 degrees, and U1 stays at 0 rather than 15.
    SetHarmValue("UI", 5, 20, 15);
    // Names are case-sensitive, so the lower-case name adds nothing and order 7 stays at zero
    // below.
    SetHarmValue("u", 7, 50, 0);
    // Without its fundamental and without order 5, channel I3 has nothing left and must send the
    // flat zero line, 128.
    SetHarmValue("I3", 1, 0, 0);
    SetHarmValue("I3", 5, 0, 0);
    // Orders run from 1 to 51 here. Those outside are ignored and do not spoil the wave.
    for (const int order : {0, 52, 100}) SetHarmValue("U", order, 50, 0);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(Analyse(0, 3), std::pair(0.0, 10.0));
    // The 120 degrees at which phase B starts are added to the harmonic's own 45 without being
    // multiplied by its order.
    EXPECT_EQ(Analyse(1, 3), std::pair(120.0 + 45, 30.0));
    EXPECT_EQ(Analyse(0, 5), std::pair(0.0, 20.0));
    EXPECT_EQ(Analyse(3, 5), std::pair(70.0, 20.0));
    EXPECT_EQ(Analyse(0, 7).second, 0);
    EXPECT_EQ(Analyse(3, 3).second, 0);
    EXPECT_THAT(Samples(5), Each(128));
    EXPECT_NEAR(source->writes[1].time - source->writes[0].time, 0.45, 0.01);
    std::vector<int> expected;
    for (int block = 0x0102; block <= 0x0113; ++block) expected.push_back(block);
    expected.insert(expected.end(), {kSetPoint, kWriteBack});
    EXPECT_EQ(TakeRegisters(), expected);

    // The fifty-second entry leaves no trace: the content stays at 51 percent. Order 3 from the
    // first output is gone as well, because that output used up its entries.
    for (int count = 1; count <= 52; ++count) SetHarmValue("U1", 2, count, 0);
    ASSERT_TRUE(AdjustNew());
    EXPECT_EQ(Analyse(0, 2).second, 51);
    EXPECT_EQ(Analyse(0, 3).second, 0);
}

TEST_F(Waves, EachChannelOfASynthesisedWaveStartsAtItsAngle) {
    WireSource(0);
    std::filesystem::create_directory(Path("host"));
    // Corrections in degrees, added to the start angles of their channels. "x" is not a number and
    // counts as 0.
    PutFile("host/qktest.ini", "[JIAODUXZ]\nUb=1\nUc=2\nIa=3\nIb=x\nIc=-5\n");
    const auto output = [&](int wiring, int phase_seq) {
        InitHarmonicSetting(4);
        ASSERT_TRUE(Adjust_UI_New(wiring, 100, 5, 50, phase_seq, 0, 100, 100, "110,230", "10,20,40",
                                  model.c_str(), kSourceCom));
    };
    output(1, 0);
    // Each voltage starts at its nominal angle plus its correction, and each current adds its
    // phase shift: Uc is 230 + 2 = 232, and Ic is 230 + 40 - 5 = 265.
    EXPECT_THAT(StartAngles({0, 1, 2, 3, 4, 5}), ElementsAre(0, 111, 232, 13, 130, 265));
    output(1, 1);
    // The reversed sequence exchanges the nominal angles and phase shifts of B and C, while the
    // corrections stay with their channels: Ib is 230 + 40 = 270 and Ic is 110 + 20 - 5 = 125.
    EXPECT_THAT(StartAngles({0, 1, 2, 3, 4, 5}), ElementsAre(0, 231, 112, 13, 270, 125));

    Set_OutPutMode(1);
    output(2, 0);
    EXPECT_THAT(StartAngles({0, 2, 3, 5}), ElementsAre(0, 292, 43, 295));
    output(2, 1);
    EXPECT_THAT(StartAngles({0, 2, 3, 5}), ElementsAre(0, 72, 343, 55));
    // The channels of phase B send zero bytes here, not the 128 of a zero line.
    EXPECT_EQ(Samples(1), std::vector(720, 0));
    EXPECT_EQ(Samples(4), std::vector(720, 0));
}

TEST_F(Waves, ADipAndADynamicLoadPrecedeTheirSetPoint) {
    WireSource(kRaisesOnCommand);
    Set_VoltPara(1000, 0.25, 3, 4, 50, 10000);
    ASSERT_TRUE(Adjust());
    // The first four values go out in tenths and are cut to 9999: 1000 becomes 270F, 0.25 becomes
    // 2 and 3 becomes 1E. The last two change places, so the capped 10000 comes before 50, which
    // is sent in hundredths as 1388.
    EXPECT_EQ(LastWrite(kDipSetUp), "27 0F 00 02 00 1E 00 28 27 0F 13 88");
    EXPECT_THAT(TakeRegisters(), ElementsAre(kDipSetUp, kSetPoint));

    SetDynamicLoad(10, 300);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(LastWrite(kLoadPattern), "00 0A 01 2C");
    EXPECT_THAT(TakeRegisters(), ElementsAre(kLoadPattern, kSetPoint, kWriteBack));
}

TEST_F(Waves, ASourceThatRaisesNothingOnCommandIsSentTheWaveTheSetPointNames) {
    WireSource(kPerPhase);
    SetHarmValue("U", 3, 10, 0);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(Analyse(0, 3), std::pair(0.0, 10.0));
    std::vector<int> expected;
    for (int block = 0x0102; block <= 0x0113; ++block) expected.push_back(block);
    expected.insert(expected.end(), {kSetPoint, kWriteBack});
    EXPECT_EQ(TakeRegisters(), expected);

    // The wave list went with the first output, so the load pattern goes out without any sample
    // blocks.
    SetDynamicLoad(10, 300);
    ASSERT_TRUE(Adjust());
    EXPECT_EQ(LastWrite(kLoadPattern), "00 0A 01 2C");
    EXPECT_THAT(TakeRegisters(), ElementsAre(kLoadPattern, kSetPoint, kWriteBack));

    // The table accepts orders beyond the 51 of a synthesised wave, as long as they fit into one
    // byte.
    SetHarmValue2019(2, 60, 5, 0);
    ASSERT_TRUE(Adjust());
    TakeRegisters();
    InitHarmonicSetting(0);
    EXPECT_EQ(LastWrite(0x030A), Block("3C 0000 01F4", "3C 0000 01F4"));
    EXPECT_THAT(TakeRegisters(), ElementsAre(0x0306, 0x0308, 0x030A));
}

// A source that takes harmonics per phase gets a block for each phase, whichever channels the host filled.
TEST_F(Waves, HarmonicsReachEachPhaseOfASourceThatRaisesNothingOnCommand) {
    const std::string singles =
        Block("03 0000 0064  05 2328 00C8  07 4650 012C", "03 0000 0190  05 2328 01F4  07 4650 0258");
    const struct {
        std::function<void()> select;
        std::array<std::string, 3> blocks;
    } cases[] = {
        {[] {
             // Channel 3 is the voltage of phase A and channel 8 the current of phase C. Phase B
             // still gets its block, an empty one.
             SetHarmValue2019(3, 3, 5, 0);
             SetHarmValue2019(8, 7, 1, 90);
         },
         {Block("03 0000 01F4", ""), Block("", ""), Block("", "07 2328 0064")}},
        {[] { Set_Harmonic_Data1(3, 5, 7, 0, 90, 180, 1, 2, 3, 4, 5, 6); }, {singles, singles, singles}},
    };
    for (const auto& [select, blocks] : cases) {
        WireSource(kPerPhase);
        select();
        ASSERT_TRUE(Adjust());
        for (const int phase : {0, 1, 2}) EXPECT_EQ(LastWrite(0x0306 + 2 * phase), blocks[phase]) << phase;
        EXPECT_THAT(TakeRegisters(), testing::IsSupersetOf({0x0306, 0x0308, 0x030A, kSetPoint}));
    }
}

TEST_F(Waves, HarmonicsGivenBeforeTheSourceWasAskedGoWhereItTakesThem) {
    const std::string phase_b = "03 0BB8 03E8", currents = "05 6978 07D0";
    const struct {
        int flags;
        std::map<int, std::string> blocks;
    } cases[] = {
        {kPerPhase,
         {{0x0306, Block("", currents)}, {0x0308, Block(phase_b, currents)}, {0x030A, Block("", currents)}}},
        {0, {{kHarmonics, Block(phase_b, currents)}}},
    };
    for (const auto& [flags, blocks] : cases) {
        // Wire alone does not ask the source for its kind, so the host enters its harmonics before
        // anyone knows which blocks the source takes.
        Wire("QK8622B", Source::kWithFlags, flags);
        SetHarmValue2019(4, 3, 10, 30);
        SetHarmValue2019(1, 5, 20, 270);
        ASSERT_TRUE(Adjust());
        for (const auto& [first, block] : blocks) EXPECT_EQ(LastWrite(first), block) << flags;
        EXPECT_THAT(TakeRegisters(), Not(Contains(flags ? kHarmonics : 0x0306)));
    }
}

TEST_F(Waves, ADroppedTableGoesWhereTheSourceTakesItAlthoughItWasNotAskedYet) {
    Wire("QK8622B", Source::kWithFlags, kPerPhase);
    // The question goes unanswered, so the kind is still unknown when the table is dropped. The
    // drop must nevertheless reach the three blocks of the phases.
    Com(kSourceCom).drop_requests = 100;
    VFall_Times(0, kSourceCom);
    Com(kSourceCom).drop_requests = 0;
    InitHarmonicSetting(6);
    InitHarmonicSetting(0);
    EXPECT_THAT(TakeRegisters(), ElementsAre(0x0306, 0x0308, 0x030A));
}

TEST_F(Waves, AWaveThatTheSourceHasNotTakenIsNeverOutput) {
    // Each case fails either because the source refuses the named register or, with 0 there,
    // because a value cannot be sent. Order 256 exceeds one byte, and 656 percent would be 65600
    // hundredths, more than 16 bits hold. Register 0x0113 is the last of the eighteen sample
    // blocks, so even a refusal that late must keep the set point back.
    const struct {
        std::function<void()> select;
        int refused;
        std::string error;
    } cases[] = {
        {[] { SetHarmValue2019(0, 3, 5, 0); }, kHarmonics, "谐波输出失败"},
        {[] { SetHarmValue2019(0, 256, 5, 0); }, 0, "谐波输出失败"},
        {[] { SetHarmValue2019(0, 3, 656, 0); }, 0, "谐波输出失败"},
        {[] { InitHarmonicSetting(9); }, 0, "谐波输出失败"},
        {[] { SetHarmValue("U", 3, 5, 0); }, 0x0113, "谐波输出失败"},
        {[] { SetHarmValue("I", 3, NAN, 0); }, 0, "谐波输出失败"},
        {[] { Set_VoltPara(1, 1, 1, 1, 50, 1); }, kDipSetUp, "调整源和档位失败"},
        {[] { Set_VoltPara(1, -1, 1, 1, 50, 1); }, 0, "调整源和档位失败"},
        {[] { SetDynamicLoad(1, 2); }, kLoadPattern, "设置负载电流快速改变参数失败"},
        {[] { SetDynamicLoad(1, 65536); }, 0, "设置负载电流快速改变参数失败"},
    };
    for (const auto& [select, refused, error] : cases) {
        WireSource(kRaisesOnCommand);
        source->refused = {refused};
        select();
        EXPECT_FALSE(Adjust());
        EXPECT_EQ(LastError(), error);
        // Selected anew, so that AdjustNew does not depend on what the failed Adjust left of the
        // selection.
        select();
        EXPECT_FALSE(AdjustNew());
        EXPECT_THAT(TakeRegisters(), Not(Contains(kSetPoint))) << error;
    }
}

TEST_F(Waves, AStandingOutputChangesOverToTheDynamicLoad) {
    WireSource(0);
    EXPECT_FALSE(setDynamicLoadAfterSourceRise(10, 300)) << "no meter yet";
    ASSERT_TRUE(Adjust());
    TakeRegisters();
    Com(kMeterCom).TakeSent();
    EXPECT_FALSE(setDynamicLoadAfterSourceRise(-1, 300));

    // The changeover takes five seconds. The first set point ends in 0 and the last in 8, with the
    // load pattern between them. The refused -1 above wrote nothing, or its registers would show
    // up in this list.
    EXPECT_NEAR(Duration([] { EXPECT_TRUE(setDynamicLoadAfterSourceRise(10, 300)); }), 5, 0.05);
    EXPECT_THAT(Com(kMeterCom).TakeSent(), ElementsAre("A3 01 05 C0 27 00 01 E8"));
    EXPECT_EQ(source->writes.front().data.back(), 0);
    EXPECT_EQ(source->writes.back().data.back(), 8);
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kLoadPattern, kSetPoint));

    source->refused = {kLoadPattern};
    // The refusal makes the call fail, but a second set point still follows the first.
    EXPECT_FALSE(setDynamicLoadAfterSourceRise(10, 300));
    EXPECT_THAT(TakeRegisters(), ElementsAre(kSetPoint, kSetPoint));
}

TEST_F(Waves, OneByteSettings) {
    Wire();
    // This call names no port and relies on one being open already. SetHarmStandard opens the port
    // it is given, which is why the same call succeeds after it below.
    EXPECT_FALSE(SetDynamicLoadTestState(1)) << "the port is not open";
    EXPECT_FALSE(SetHarmStandard(1, kMissingCom));
    EXPECT_FALSE(SetHarmStandard(256, kSourceCom));
    EXPECT_FALSE(SetDynamicLoadTestState(-1));
    EXPECT_TRUE(SetHarmStandard(2, kSourceCom));
    EXPECT_TRUE(SetDynamicLoadTestState(1));
    EXPECT_THAT(source->TakeWrites(), ElementsAre("0238: 02 00", "0234: 01 00"));
}

TEST_F(Waves, HarmOutputWidensTheRangesBeforeItLoadsTheHarmonics) {
    sim::Qk8622b& meter = WireSource(kRaisesOnCommand);
    ASSERT_TRUE(Adjust());
    const double sine_range = meter.ranges.i[0];
    TakeRegisters();

    // An 80 percent harmonic raises the crest of the current beyond what the range chosen for the
    // sine was meant for. The range has to change before the first block reaches the source.
    SetHarmValue2019(1, 3, 80, 0);
    EXPECT_TRUE(HarmOutput("QK8622B", kSourceCom));
    EXPECT_GT(meter.ranges.i[0], sine_range);
    EXPECT_LT(meter.range_changes.back().time, source->writes.front().time);
    // The output is already standing, so no set point is sent. With harmonics in the currents
    // alone, only the measured currents follow.
    EXPECT_THAT(TakeRegisters(), ElementsAre(kHarmonics, kWriteBack, kRise, kMeasuredI, kMeasuredI));
    EXPECT_EQ(GetSignalWaveType(), 9);

    SetDynamicLoad(1, 2);
    EXPECT_TRUE(HarmOutput("QK8622B", kSourceCom));
    EXPECT_THAT(TakeRegisters(), ElementsAre(kLoadPattern, kWriteBack));

    // Back on a plain sine, the current range returns to its earlier value.
    InitHarmonicSetting(0);
    EXPECT_TRUE(HarmOutput("QK8622B", kSourceCom));
    EXPECT_EQ(meter.ranges.i[0], sine_range);
}

TEST_F(Waves, HarmOutputFailsBeforeItCorrectsAnything) {
    // What spoils the call: a source that raises nothing on command, an unsuitable meter model, a
    // noisy output, and a meter that does not answer. Each is applied after a successful Adjust,
    // so the failure comes from HarmOutput itself.
    const std::pair<int, std::function<void()>> cases[] = {
        {0, [] {}},
        {kRaisesOnCommand, [this] { model = "QK6646M"; }},
        {kRaisesOnCommand, [this] { source->noise = 0.2; }},
        {kRaisesOnCommand, [] { Com(kMeterCom).unplugged = true; }},
    };
    for (const auto& [flags, spoil] : cases) {
        WireSource(flags);
        ASSERT_TRUE(Adjust());
        TakeRegisters();
        InitHarmonicSetting(6);
        spoil();
        EXPECT_FALSE(HarmOutput(model.c_str(), kSourceCom));
        EXPECT_THAT(TakeRegisters(), IsEmpty());
    }
}

}  // namespace
}  // namespace qkcom
