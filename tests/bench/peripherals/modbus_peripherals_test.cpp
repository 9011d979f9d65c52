// The Modbus slaves beside the source: the QK6436P's error calculator, the pulse board, the breaker box and
// the auxiliary units.
#include <cmath>

#include "tests/sim/instruments/modbus_slave.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using sim::ModbusSlave;

constexpr int kOwnCom = 6;

// Adds the CRC and spells the frame as TakeSent does, so that the tests can give a request without
// its last two bytes.
std::string Request(std::string_view hex) { return Spell(sim::WithCrc(Hex(hex))); }

class Qk6436p : public BenchTest {
protected:
    Qk6436p() { line.Add<sim::Source>(); }

    sim::Line& line = Com(kSourceCom);
    // Shares the port with the source, under slave address 37h. It is built from `line`, so it has
    // to be declared after it.
    ModbusSlave& calculator = line.Add<ModbusSlave>(0x37);
};

TEST_F(Qk6436p, StartsAndClears) {
    // 3200 goes to register 0410h as 0C80h. The write to 0450h that follows holds 01, the 10 as
    // one byte, and 1.5 as a float with its low byte first, 00 00 C0 3F. In the other calls the
    // first byte there is 02 for the clock, 03 for CRPSTA and 00 to clear.
    EXPECT_TRUE(Error_Start_QK6436P(3200, 10, 1.5, kSourceCom));
    EXPECT_TRUE(clock_Error_start_QK6436P(60, kSourceCom));
    EXPECT_TRUE(CRPSTA_Start_QK6436P(kSourceCom));
    EXPECT_TRUE(Error_Clear_QK6436P(kSourceCom));
    EXPECT_THAT(
        line.TakeSent(),
        ElementsAre(Request("37 10 0410 0001 02 0C80"), "37 10 04 50 00 03 06 01 0A 00 00 C0 3F 31 07",
                    Request("37 10 0450 0001 02 023C"), "37 10 04 50 00 01 02 03 01 51 51",
                    "37 10 04 50 00 01 02 00 00 90 61"));
}

TEST_F(Qk6436p, DoesNotStartWithHalfItsValues) {
    // 65536 does not fit a register and 256 does not fit a byte. Both frames are checked before
    // the first goes out, so 0410h is not written either.
    EXPECT_FALSE(Error_Start_QK6436P(65536, 10, 1.5, kSourceCom));
    EXPECT_FALSE(Error_Start_QK6436P(3200, 256, 1.5, kSourceCom));
    EXPECT_FALSE(Error_Start_QK6436P(3200, 10, NAN, kSourceCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    // The refused write is tried three times, and the write to 0450h, which would start the
    // measurement, is then not sent.
    calculator.refused = {0x0410};
    EXPECT_FALSE(Error_Start_QK6436P(3200, 10, 1.5, kSourceCom));
    EXPECT_THAT(line.TakeSent(), testing::AllOf(SizeIs(3), Each(Request("37 10 0410 0001 02 0C80"))));
}

TEST_F(Qk6436p, ReadsResults) {
    // The first register is a plain number with its high byte first, but the float after it has
    // its low byte first: 00 00 C0 3F is 3FC00000h, 1.5.
    calculator.Set(0xB0, Hex("0005 0000C03F"));
    calculator.Set(0xB6, Hex("0102 000080BE"));
    TextBuffer energy, clock;
    EXPECT_TRUE(Error_Read_QK6436P(energy, kSourceCom));
    EXPECT_TRUE(clock_Error_Read_QK6436P(clock, kSourceCom));
    // A port that cannot be opened leaves the earlier text in `energy`, which the next check
    // relies on.
    EXPECT_FALSE(Error_Read_QK6436P(energy, kMissingCom));
    EXPECT_EQ(energy.Text(), "5,1.5000");
    EXPECT_EQ(clock.Text(), "258,-0.25");

    // FFFFFFFFh is not a number as a float. This failure, like the refused read, empties the text
    // instead of keeping the old result.
    calculator.Set(0xB0, Hex("0005 FFFFFFFF"));
    calculator.refused = {0xB6};
    EXPECT_FALSE(Error_Read_QK6436P(energy, kSourceCom));
    EXPECT_FALSE(clock_Error_Read_QK6436P(clock, kSourceCom));
    EXPECT_EQ(energy.Text() + clock.Text(), "");

    EXPECT_TRUE(CRPSTA_Read_QK6436P(0, 3));
    EXPECT_FALSE(CRPSTA_Read_QK6436P(3, 0));
}

class ModbusPeripheral : public BenchTest {
protected:
    sim::Line& line = Com(kOwnCom);
};

TEST_F(ModbusPeripheral, PulseBoardCountsOnTheHostsPort) {
    Com(kSourceCom).Add<sim::Source>();
    // The source's port is in another mode from here on; the board's frames must still go out as
    // plain Modbus.
    ASSERT_TRUE(EnterEncryptMode(0, kSourceCom));
    ModbusSlave& board = line.Add<ModbusSlave>(1);
    // A count takes two registers, high word first: 0001 0002 is 65538. Register 5Eh is 62 after
    // 20h and so begins the 32nd and last count of the 40h registers read.
    board.Set(0x20, Hex("00010002 FFFFFFFF"));
    board.Set(0x5E, Hex("00000020"));
    qk_handle handle = 0;
    ASSERT_TRUE(Open485CommPort(&handle, "9600,N,8,1", kOwnCom));

    TextBuffer counts;
    EXPECT_TRUE(PulseBoard_Start(handle, 1, 2, 1000));
    // 65536 has no place in the 16 bits that hold the 1000 as 03 E8, so no frame for it appears in
    // the list below.
    EXPECT_FALSE(PulseBoard_Start(handle, 1, 2, 65536));
    EXPECT_TRUE(PulseBoard_Stop(handle, 1));
    EXPECT_TRUE(PulseBoard_Read(handle, 1, counts));
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("01 10 00 10 00 02 04 01 02 03 E8 52 21",
                            "01 10 00 10 00 02 04 00 00 00 00 F2 A3", "01 03 00 20 00 40 45 F0"));
    EXPECT_EQ(counts.Text(), "65538,4294967295,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,32");

    // No slave has address 2. The counts read before are cleared and not left to look like this
    // board's.
    EXPECT_FALSE(PulseBoard_Read(handle, 2, counts));
    EXPECT_EQ(counts.Text(), "");
    Close485CommPort(&handle);
}

// A box answers a read of one coil with one byte, as Modbus has it, or pads it to two.
TEST_F(ModbusPeripheral, BreakerBoxStateIsAsLongAsItsByteCountSays) {
    const struct {
        const char* reply;
        int32_t state;
    } cases[] = {{"07 01 01 01", 1}, {"07 01 01 00", 0}, {"07 01 02 0102", 0x0102}, {"07 01 00", -1}};
    // Two bytes are read high byte first, as 0102h. A byte count of 0 still makes the call
    // succeed, with -1 in `state`.
    for (const auto& [reply, expected] : cases) {
        line.Script({sim::WithCrc(Hex(reply))});
        int32_t state = -1;
        EXPECT_TRUE(CB_ReadControlState(&state, 7, kOwnCom)) << reply;
        EXPECT_EQ(state, expected) << reply;
        EXPECT_THAT(line.TakeSent(), ElementsAre(Request("07 01 0001 0001"))) << reply;
    }
    EXPECT_EQ(line.settings, sim::LineSettings{.baud = 9600});

    // The CRC is wrong. Each damaged answer uses up one of the two tries at once, without waiting
    // for the time limit, and `state` keeps its 42.
    const sim::Bytes damaged = Hex("07 01 01 01 00 00");
    line.Script({damaged, damaged});
    int32_t state = 42;
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(CB_ReadControlState(&state, 7, kOwnCom)); }), 0, 0.01);
    EXPECT_EQ(state, 42);
    EXPECT_THAT(line.TakeSent(), SizeIs(2));
}

TEST_F(ModbusPeripheral, SilentSlavesGetTheirTriesAndLeaveTheOutputs) {
    int32_t value = 42;
    TextBuffer readings;
    // A port that cannot be opened leaves the text alone, whereas a slave that stays silent gets
    // it emptied, as the last check of this test shows.
    EXPECT_FALSE(APURead(readings, 0, kMissingCom));
    EXPECT_EQ(readings.Text(), TextBuffer::kUntouched);

    const struct {
        std::function<bool()> call;
        std::size_t tries;
        double seconds;
    } cases[] = {
        {[&] { return APURead(readings, 0, kOwnCom); }, 1, 0.2 + 2.0},
        {[] { return APUOutPut(1, 2, 3, 4, 0, 5, kOwnCom); }, 3, 3 * 2.3},
        {[] { return CB_Reset(1, kOwnCom); }, 2, 2 * 2.3},
        {[] { return CB_Reset(0, kOwnCom); }, 2, 2 * 0.3},
        {[] { return CB_SetPara(1, 1, 2, 3, 4, kOwnCom); }, 2, 2 * 2.3},
        {[&] { return CB_ReadPara(&value, &value, &value, &value, 1, kOwnCom); }, 2, 2 * 2.3},
        {[&] { return CB_ReadControlState(&value, 1, kOwnCom); }, 2, 2 * 2.0},
        {[&] { return CB_ReadControlState1(&value, &value, &value, &value, &value, 1, kOwnCom); }, 2,
         2 * 2.0},
    };
    // The time is the number of tries times the wait of one. CB_Reset to address 0, the Modbus
    // broadcast, waits only 0.3 s a try where address 1 gets 2.3 s.
    for (const auto& row : cases) {
        // Gives the row's index. This works only because `row` is a reference into the array; a
        // copy would have an unrelated address.
        SCOPED_TRACE(&row - cases);
        EXPECT_NEAR(Duration([&] { EXPECT_FALSE(row.call()); }), row.seconds, 0.02);
        EXPECT_THAT(line.TakeSent(), SizeIs(row.tries));
    }
    EXPECT_EQ(value, 42);
    EXPECT_EQ(readings.Text(), "");
}

TEST_F(ModbusPeripheral, ValuesOutsideTheirRegistersAreNotSent) {
    EXPECT_FALSE(CB_SetPara(1, 1, 2, 3, 65536, kOwnCom));
    EXPECT_FALSE(APUOutPut(1, 2, 3, -0.001, 0, 5, kOwnCom));
    // In thousandths this is 4294967296, or 2^32, one more than two registers can hold. -0.001 is
    // likewise the first step below zero.
    EXPECT_FALSE(APUOutPut(4294967.296, 2, 3, 4, 0, 5, kOwnCom));
    EXPECT_FALSE(APUOutPut(1, NAN, 3, 4, 0, 5, kOwnCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());
}

}  // namespace
}  // namespace qkcom
