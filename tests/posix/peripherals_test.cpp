// The breaker box and the auxiliary units against a Modbus slave that we did not write.
#include <array>
#include <vector>

#include "tests/posix/posix_test.h"
#include "tests/pty/modbus_server.h"

namespace qkcom {
namespace {

using testing::ElementsAre;

// The tests pass this number both to the library's calls and to ports.Link, so that the two ends
// meet on the same line.
constexpr int kCom = 7;
constexpr int kBoxSlave = 9;

std::vector<int> FirstRegisters(sim::ModbusServer& server, int count) {
    std::vector<int> values;
    for (int number = 0; number < count; ++number) values.push_back(server.Holding(number));
    return values;
}

// The slave lives in the fixture, so each test starts with a new one whose coils and registers are
// all 0. The base class makes `ports` first and destroys it last, so the link's folder exists as
// long as the slave does.
class RealBreakerBox : public PosixTest {
protected:
    std::array<int, 4> Coils() { return {box.Coil(0), box.Coil(1), box.Coil(2), box.Coil(3)}; }

    sim::ModbusServer box{ports.Link(kCom), kBoxSlave};
};

// Remote and lock are inverted: 0 sets coil 1 or coil 2, and another value clears it. Auto is
// direct: 2 sets coil 3 and 0 clears it. Reset sets coil 0.
TEST_F(RealBreakerBox, EachControlHasItsCoilAndItsSense) {
    EXPECT_TRUE(CB_RemoteControl(kBoxSlave, 0, kCom));
    EXPECT_THAT(Coils(), ElementsAre(0, 1, 0, 0));
    EXPECT_TRUE(CB_AutoControl(kBoxSlave, 2, kCom));
    EXPECT_THAT(Coils(), ElementsAre(0, 1, 0, 1));
    EXPECT_TRUE(CB_LockControl(kBoxSlave, 0, kCom));
    EXPECT_THAT(Coils(), ElementsAre(0, 1, 1, 1));

    EXPECT_TRUE(CB_RemoteControl(kBoxSlave, 1, kCom));
    // 256 has a low byte of 0 and must still count as nonzero; cut to one byte, it would leave
    // coil 2 set.
    EXPECT_TRUE(CB_LockControl(kBoxSlave, 256, kCom));
    EXPECT_TRUE(CB_AutoControl(kBoxSlave, 0, kCom));
    EXPECT_TRUE(CB_Reset(kBoxSlave, kCom));
    EXPECT_THAT(Coils(), ElementsAre(1, 0, 0, 0));
}

// A standard slave packs the coil into one byte.
TEST_F(RealBreakerBox, ControlStateIsTheRemoteCoil) {
    // Neither coil state is -1, so an output that the call leaves untouched fails the check.
    int32_t state = -1;
    EXPECT_TRUE(CB_ReadControlState(&state, kBoxSlave, kCom));
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(CB_RemoteControl(kBoxSlave, 0, kCom));
    EXPECT_TRUE(CB_ReadControlState(&state, kBoxSlave, kCom));
    EXPECT_EQ(state, 1);
}

TEST_F(RealBreakerBox, ParametersAreWrittenAndReadBack) {
    // 0x0203 would show swapped bytes, 65535 is the most that a register holds, and the fifth
    // register shows that nothing is written past the fourth.
    EXPECT_TRUE(CB_SetPara(kBoxSlave, 1, 0x0203, 0, 65535, kCom));
    EXPECT_THAT(FirstRegisters(box, 5), ElementsAre(1, 0x0203, 0, 65535, 0));

    // The slave's own change proves that the values are read from the line and are not those
    // remembered from the write.
    box.SetHolding(2, 77);
    std::array<int32_t, 4> p{};
    EXPECT_TRUE(CB_ReadPara(&p[0], &p[1], &p[2], &p[3], kBoxSlave, kCom));
    EXPECT_THAT(p, ElementsAre(1, 0x0203, 77, 65535));
}

TEST_F(RealBreakerBox, TheFifthStatusRegisterBecomesAFlag) {
    const auto status = [] {
        std::array<int32_t, 5> s{-1, -1, -1, -1, -1};
        EXPECT_TRUE(CB_ReadControlState1(&s[0], &s[1], &s[2], &s[3], &s[4], kBoxSlave, kCom));
        return s;
    };
    // The inputs become 11 to 15. The first four come back as they are, while 15 in the fifth
    // gives 0 and, below, 14 gives 1.
    for (int number = 0; number < 5; ++number) box.SetInput(number, 11 + number);
    EXPECT_THAT(status(), ElementsAre(11, 12, 13, 14, 0));
    box.SetInput(4, 14);
    EXPECT_THAT(status(), ElementsAre(11, 12, 13, 14, 1));
}

using RealAuxiliaryUnit = PosixTest;

TEST_F(RealAuxiliaryUnit, TakesThousandthsInRegisterPairs) {
    sim::ModbusServer unit{ports.Link(kCom), 0xBA};
    // Each pair has its high word first: 100 becomes 100000, which is 0x000186A0, and 0.0625
    // becomes 62.5 and is sent as 62. The largest value fills all 32 bits. 0x10002 goes out
    // unscaled as 1, 2.
    EXPECT_TRUE(APUOutPut(1.5, 100, 0.0625, 4294967.295, 2, 0x10002, kCom));
    EXPECT_THAT(FirstRegisters(unit, 10), ElementsAre(0, 1500, 1, 0x86A0, 0, 62, 0xFFFF, 0xFFFF, 1, 2));
}

TEST_F(RealAuxiliaryUnit, ScalesOnlyItsFirstReading) {
    sim::ModbusServer unit{ports.Link(kCom), 0xB9};
    int number = 0x0100;
    // The pairs are 100001, 7, 1 and 0xAB000002. The first is divided by 1000, the second just
    // gets three decimals, and the last two are printed as eight hex digits.
    for (const int value : {1, 0x86A1, 0, 7, 0, 1, 0xAB00, 2}) unit.SetHolding(number++, value);

    char readings[48] = "";
    char* pointer = readings;
    EXPECT_TRUE(APURead(&pointer, 0, kCom));
    EXPECT_STREQ(readings, "100.001,7.000,00000001,AB000002");
}

}  // namespace
}  // namespace qkcom
