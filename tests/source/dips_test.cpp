// The dips that start at once, the interruption board and the amplifier limits.
#include <cmath>

#include "foundation/state/output_state.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

class Dips : public BenchTest {
protected:
    sim::Source& source = Com(kSourceCom).Add<sim::Source>();
    sim::ModbusSlave& board = Com(kSourceCom).Add<sim::ModbusSlave>(0xB2);
};

TEST_F(Dips, EachEditionWritesItsBlockAndLeavesItsWaveType) {
    constexpr int kCom = kSourceCom;
    const struct {
        std::function<qk_bool()> start;
        std::string first_register, data;
        int wave_type;
    } cases[] = {
        {[] { return VFall_Start(1, 2, 3, 4, 50, 10, 7, 8, kCom); }, "0130",
         "00000064 000000C8 0000012C 00000190 000A 1388 0008 0007", 1},
        {[] { return VFall_Start2020(200000, 0.125, 0, 0, 50, 650, 10000, 1, 2, kCom); }, "0130",
         "0107AC00 0000000C 00000000 00000000 270F 1388 0002 0001 FDE8", 5},
        {[] { return EnVFall_Start(1, 2, 3, 4, 10, 20, 30, 700, 5, 1, 2, kCom); }, "0130",
         "00000064 000000C8 0000012C 00000190 0005 03E8 0002 0001 07D0 0BB8 EA60", 1},
        {[] { return VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kCom); }, "0204", "0032 000A 1388 0003 2328",
         13},
        {[] { return VFall_Instant_Start_Enhance(200, 0.1, 700, 90, 70000, 0x101, -1, kCom); }, "0204",
         "0032 FFFF FFFF FFFF 2328 01 FF", 13},
        {[] { return VFall_Instant_Start_Enhance1(0.02, 0.1, 50, 90, 3, 1, 2, 3, kCom); }, "0204",
         "0032 000A 1388 0003 2328 01 32", 13},
        {[] { return VFall_Instant_Start_Enhance2(1, 5, 50, 90, 3, 1, 2, INT32_MAX, kCom); }, "0204",
         "0032 000A 1388 0003 2328 01 F2", 13},
    };
    for (const auto& [start, first_register, data, wave_type] : cases) {
        InitHarmonicSetting(1);
        EXPECT_TRUE(start());
        EXPECT_THAT(source.TakeWrites(), ElementsAre(first_register + ": " + Spell(Hex(data))));
        EXPECT_EQ(GetSignalWaveType(), wave_type) << data;
    }
}

TEST_F(Dips, AValueThatDoesNotFitSendsAndChangesNothing) {
    EXPECT_FALSE(VFall_Start(-1, 2, 3, 4, 50, 10, 7, 8, kSourceCom));
    EXPECT_FALSE(VFall_Start(INFINITY, 2, 3, 4, 50, 10, 7, 8, kSourceCom));
    EXPECT_FALSE(VFall_Start(1, 2, 3, 4, 50, 10, 65536, 8, kSourceCom));
    EXPECT_FALSE(VFall_Start2020(1, 2, 3, 4, 50, 656, 10, 7, 8, kSourceCom));
    EXPECT_FALSE(VFall_Instant_Start(NAN, 0.1, 50, 90, 3, kSourceCom));
    EXPECT_FALSE(VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kMissingCom));
    EXPECT_FALSE(Set_Pow_Amplifier_MaxU(656, kSourceCom));
    EXPECT_FALSE(Set_Pow_Amplifier_MaxI(-1, kSourceCom));
    EXPECT_THAT(Com(kSourceCom).writes, IsEmpty());
    EXPECT_EQ(GetSignalWaveType(), 0);
}

TEST_F(Dips, AnUnansweredDipIsFalseButHasSelectedItsWaveType) {
    source.refused = {0x0204};
    EXPECT_FALSE(VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kSourceCom));
    EXPECT_EQ(GetSignalWaveType(), 13);
}

// The source takes its dips at 9600 baud; what follows on the line has the rate of its own settings.
TEST_F(Dips, TheirRateIsNotLeftOnTheLine) {
    ConfigDevicePortInfo("source=19200,N,8,1;");
    const sim::Line& line = Com(kSourceCom);
    EXPECT_TRUE(VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kSourceCom));
    EXPECT_EQ(line.writes.back().settings.baud, 9600);
    source.registers[0x012A] = 0x0012;
    EXPECT_EQ(VFall_Times(0, kSourceCom), 18);
    EXPECT_EQ(line.writes.back().settings.baud, 19200);
}

// A meter on the source's line, read from inside the dip's wait, takes its own rate; the dip's next try must
// still reach the source at 9600.
TEST_F(Dips, ANestedCallLeavesTheirRateToTheirRetries) {
    ConfigDevicePortInfo("source=19200,N,8,1;stdmeter=9600,N,8,1;");
    sim::Line& line = Com(kSourceCom);
    EXPECT_EQ(VFall_Times(0, kSourceCom), 0);
    line.writes.clear();
    Set_VG6422_Baud(4800);
    line.drop_replies = 1;
    Post(0.1, [] { StdMeter_Read(TextBuffer{}, "VG6422,3", kSourceCom); });
    EXPECT_TRUE(VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kSourceCom));
    std::vector<int> rates;
    for (const sim::Transmission& write : line.writes) rates.push_back(write.settings.baud);
    EXPECT_THAT(rates, ElementsAre(9600, 4800, 9600));
}

// The host gives a port another rate from inside a dip's wait: that is the port's rate from then on, and the
// dip, which never used the port, takes nothing back.
TEST_F(Dips, ARateTheHostSetsInTheirWaitStays) {
    int32_t bus_handle = 0;
    const struct {
        const char* what;
        std::function<void()> open, change;
    } cases[] = {
        {"the error units' settings", [] { Clock_Error_Start(1, 1, 60, kBusCom); },
         [] {
             ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,N,8,1;");
             Clock_Error_Start(1, 1, 60, kBusCom);
         }},
        {"the bus's handle, through the meter-line settings",
         [&] {
             Clock_Error_Start(1, 1, 60, kBusCom);
             int32_t port = 0;
             TextBuffer settings;
             ASSERT_TRUE(GetErrUnitComInfo(&port, &bus_handle, settings));
         },
         [&] {
             qk_handle handle = bus_handle;
             EXPECT_TRUE(Set485CommPort(&handle, "19200,N,8,1"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dll_Port_Close();
        ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=9600,N,8,1;");
        const sim::Line& line = Com(kBusCom);
        c.open();
        ASSERT_EQ(line.settings.baud, 9600);
        Com(kSourceCom).drop_replies = 1;
        Post(0.1, c.change);
        EXPECT_TRUE(VFall_Instant_Start(0.02, 0.1, 50, 90, 3, kSourceCom));
        EXPECT_EQ(line.settings.baud, 19200);
    }
}

TEST_F(Dips, Counters) {
    source.registers[0x012A] = 0x0012;
    source.registers[0x0140] = 0xFFFF;
    board.registers[0x0014] = 0x0123;
    EXPECT_EQ(VFall_Times(0, kSourceCom), 18);
    EXPECT_EQ(VFall_Times(5, kSourceCom), 65535);
    EXPECT_EQ(VBreak_Read(kSourceCom), 123);
    board.registers[0x0014] = 0x01E3;
    EXPECT_EQ(VBreak_Read(kSourceCom), -1);

    source.refused = {0x012A};
    board.refused = {0x0014};
    EXPECT_EQ(VFall_Times(0, kSourceCom), 0);
    EXPECT_EQ(VBreak_Read(kSourceCom), -1);
    EXPECT_EQ(VBreak_Read(kMissingCom), 0);
}

TEST_F(Dips, TheBoardTakesOverTheLastSequence) {
    Set_VoltPara(9, 0.5, 9, 200, 50, 3);
    EXPECT_TRUE(VBreakOff(kSourceCom));
    EXPECT_EQ(GetSignalWaveType(), 0);
    EXPECT_TRUE(VFall_Start(9, 1, 9, 2, 50, 4, 0, 0, kSourceCom));
    EXPECT_TRUE(VBreakOff(kSourceCom));
    EXPECT_TRUE(VBreakStop(kSourceCom));
    EXPECT_THAT(board.TakeWrites(),
                ElementsAre("0010: 00 32 27 0F 00 03", "0010: 00 64 00 C8 00 04", "0030: 00 01"));
}

TEST_F(Dips, AmplifierLimitsAreRememberedOnceAcknowledged) {
    EXPECT_TRUE(Set_Pow_Amplifier_MaxU(300, kSourceCom));
    EXPECT_TRUE(Set_Pow_Amplifier_MaxI(60, kSourceCom));
    EXPECT_EQ(Output().AmpMaxU, 300);
    EXPECT_TRUE(Set_Pow_Amplifier_MaxU(0, kSourceCom));
    EXPECT_THAT(source.TakeWrites(), ElementsAre("0098: 75 30", "0094: 00 09 27 C0", "0098: 00 00"));
    EXPECT_EQ(Output().AmpMaxU, kNoAmplifierLimit);

    source.refused = {0x0094};
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(Set_Pow_Amplifier_MaxI(5, kSourceCom)); }), 3 * (1 + 0.2), 0.02);
    EXPECT_EQ(Output().AmpMaxI, 60);
}

}  // namespace
}  // namespace qkcom
