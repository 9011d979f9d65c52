// How the replies of the standard meters are cut, checked and joined.
#include "stdmeter/replies.h"

#include "foundation/serial/port_registry.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

class Replies : public BenchTest {
protected:
    sim::Line& line = Com(kMeterCom);
    PortHandle port = SetSerialPort(kMeterCom, kDefaultPortSetting).Handle;
};

TEST_F(Replies, NoiseIsCutOnlyBeforeALongQnReply) {
    line.Say("xySAB;");
    EXPECT_EQ(RecvQn8626Reply(port, 316), "SAB;");
    line.Say("MSACK;");
    EXPECT_EQ(RecvQn8626Reply(port, 6), "MSACK;");
    line.Say("SAB");
    EXPECT_EQ(RecvQn8626Reply(port, 316), "RECV_BAD");
}

TEST_F(Replies, AnAsciiReplyHasOneSecondInAll) {
    const std::tuple<const char*, std::size_t, const char*> cases[] = {
        {"E1.000\r2.000\r", 13, "E1.000,2.000,"},
        {"E1.000\r2.000\r", 10, "E1.000,2.0"},
        {"E1.000\r2.000\r", 6, "RECV_BAD"},
        {"F1.000\r", 7, "RECV_BAD"}};
    for (const auto& [bytes, length, text] : cases) {
        line.Say(bytes);
        EXPECT_EQ(RecvAsciiReply(port, length), text);
    }
    line.Say("E1", 0.6);
    line.Say("\r", 1.1);
    EXPECT_EQ(RecvAsciiReply(port, 3), "RECV_BAD");
}

TEST_F(Replies, SegmentsMustBeExactlyAsManyAsAskedFor) {
    const sim::Bytes first = Hex("A301 03 F601 F7");
    const sim::Bytes second = Hex("A301 03 F502 F7");
    line.Say(Hex("00 55") + first);
    line.Say(second, 1.5);
    EXPECT_EQ(RecvVg6422Segments(port, 2), "A30103F601F7,A30103F502F7,");

    for (const sim::Bytes& bytes :
         {first, first + second + first, first + second + Hex("A3"), Hex("A301 03 F601 00") + second}) {
        line.Say(bytes);
        EXPECT_EQ(RecvVg6422Segments(port, 2), "RECV_BAD") << Spell(bytes);
    }
}

}  // namespace
}  // namespace qkcom
