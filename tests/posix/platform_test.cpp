// The POSIX platform on pseudo-terminals.
#include <termios.h>

#include <optional>

#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "tests/posix/posix_test.h"

namespace qkcom {
namespace {

using PosixPlatform = PosixTest;

TEST_F(PosixPlatform, ListsPortsInNumericOrder) {
    // Neither the order of creation nor that of the alphabet, which puts COM10 before COM2, gives
    // the expected list.
    const sim::PseudoTerminal ten{ports.Link(10)}, two{ports.Link(2)}, nine{ports.Link(9)};
    EXPECT_THAT(platform::ListPorts(), testing::ElementsAre("COM2", "COM9", "COM10"));
}

TEST_F(PosixPlatform, OpensExclusivelyAndSetsTheSpeed) {
    const sim::PseudoTerminal line{ports.Link(2)};
    const PortHandle port = OpenComm(2, "300,e,7,1");
    ASSERT_TRUE(port);
    EXPECT_FALSE(OpenComm(2, "300,e,7,1"));

    EXPECT_TRUE(SetBaudRate(port, 57600));
    termios state{};
    // Both ends of a pseudo-terminal share one set of settings, so the speed set through the port
    // can be read at the instrument's end.
    tcgetattr(line.DeviceEnd(), &state);
    EXPECT_EQ(cfgetospeed(&state), B57600);
    port.Close();
    EXPECT_TRUE(OpenCommPortIndex("9600,N,8,1", 2));
}

TEST_F(PosixPlatform, UnpluggedPortRefusesWritesAndWaitsIdly) {
    std::optional<sim::PseudoTerminal> line{ports.Link(2)};
    const PortHandle port = OpenCommPortIndex("9600,N,8,1", 2);
    EXPECT_TRUE(HexSend(port, "01"));
    // This removes the link and closes both ends while the library still holds its open port.
    line.reset();
    EXPECT_FALSE(HexSend(port, "01"));

    // std::clock counts processor time, not elapsed time: a wait that sleeps costs next to
    // nothing, one that spins for over a quarter of a second fails.
    const std::clock_t before = std::clock();
    EXPECT_EQ(HexStrRecvQZ(port, 0.5, FrameRule::Modbus), "RECV_BAD");
    EXPECT_LT(std::clock() - before, CLOCKS_PER_SEC / 4);
}

}  // namespace
}  // namespace qkcom
