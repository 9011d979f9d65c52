// The register link against a Modbus slave that we did not write.
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "tests/posix/posix_test.h"
#include "tests/pty/modbus_server.h"

namespace qkcom {
namespace {

using sim::Hex;
using RealModbusSlave = PosixTest;

TEST_F(RealModbusSlave, IsReadAndWritten) {
    constexpr int kSlave = 0x37;
    sim::ModbusServer server{ports.Link(7), kSlave};
    server.SetHolding(0x0101, 0xBEEF);
    server.SetInput(0x0020, 0x1234);
    SourceLink().SourceProtocolVersion = 6;  // There is no source to ask on this line.
    const PortHandle port = OpenCommPortIndex("9600,E,8,1", 7);

    EXPECT_EQ(MRead(port, kSlave, 0x0100, 2), Hex("0000 BEEF"));
    EXPECT_EQ(MRead04NoEncrypt(port, kSlave, 0x0020, 1, {1}), Hex("1234"));

    EXPECT_TRUE(MWriteCoilRetry(port, kSlave, 9, true, {1}));
    EXPECT_EQ(server.Coil(9), 1);
    EXPECT_TRUE(MWriteSingle(port, kSlave, 0x0400, 0x0D0A));
    EXPECT_EQ(server.Holding(0x0400), 0x0D0A);
    EXPECT_TRUE(MWriteMultiRetry(port, kSlave, 0x0200, Hex("1113 FFFE"), {1}));
    EXPECT_EQ(server.Holding(0x0200), 0x1113);
    EXPECT_EQ(server.Holding(0x0201), 0xFFFE);

    EXPECT_FALSE(MWriteSingle(port, kSlave, 0x2000, 1)) << "an exception reply";
}

}  // namespace
}  // namespace qkcom
