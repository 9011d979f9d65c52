// The error units' version, and the transfer of an image.
#include <cmath>

#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

// The boot loader of position 2. It takes blocks that are intact and in order.
class SimulatedBootLoader : public sim::Instrument {
public:
    // Byte 8 of a request is the step; 5 carries a block, whose number is byte 9. The slice handed
    // to TakeBlock leaves out the nine bytes in front and the closing 0D. Requests to other
    // addresses get silence.
    sim::Bytes Answer(const sim::Bytes& request) override {
        const bool to_all = request.starts_with(Hex("FE FE FE FE FE 01 FF 10"));
        if (!(to_all || request.starts_with(Hex("FE FE FE FE FE 01 43 10"))) || !request.ends_with('\r')) {
            return {};
        }
        const bool is_block = sim::Number(request, 8) == 5;
        if (is_block && sim::Number(request, 9) == restarts_on_block) return restart_noise;
        // This runs before the reply is chosen, so a block sent to all is stored although nothing
        // answers.
        const bool taken = !is_block || TakeBlock(request.substr(9, request.size() - 10));
        return to_all ? "" : preamble + Hex(taken ? "01 43 01 17" : "01 43 00 17");
    }

    sim::Bytes preamble;  // in front of its replies
    // Blocks are appended here, and the size decides which number is due next. A test that starts
    // a second transfer must clear it, or block 1 is refused.
    sim::Bytes image;
    bool complete = false;
    unsigned refused_block = 0;
    unsigned restarts_on_block = 0;  // which it answers with `restart_noise` and does not take
    sim::Bytes restart_noise;

private:
    // A block is number, two length bytes, total, data and sum. With 2048 bytes stored, only
    // number 3 is taken. The sum covers all the bytes before it.
    bool TakeBlock(const sim::Bytes& block) {
        const unsigned number = sim::Number(block, 0);
        const sim::Bytes data = block.substr(4, block.size() - 5);
        if (number != image.size() / 1024 + 1 || number == refused_block ||
            sim::Number(block, 1, 2) != data.size() ||
            !block.ends_with(sim::Sum(block.substr(0, block.size() - 1)))) {
            return false;
        }
        image += data;
        complete = number == sim::Number(block, 3);
        return true;
    }
};

class Firmware : public BusTest {
protected:
    // The pattern repeats every 251 bytes, which does not divide 1024: block 2 starts with 20, not
    // 0, so blocks in the wrong order would show.
    bool Upgrade(int index, std::size_t size) {
        image.clear();
        while (image.size() < size) image += static_cast<char>(image.size() % 251);
        PutFile("unit.bin", image);
        return ErrUnitUpgrade(index, kBusCom, Path("unit.bin").string().c_str(), 0.25);
    }

    sim::Bytes image;
    SimulatedBootLoader& unit = line.Add<SimulatedBootLoader>();
};

TEST_F(Firmware, Version) {
    // The port number is cut to a byte, so 256 more still reaches the same port. The last field
    // must have two digits to become 1.2; with "123" both texts stay empty.
    Check({
        {CALL(ReadErrUnitVersion(out.text, out.text2, 0, 256 + kBusCom)),
         {Frame(0x41, 0x01)},
         "A,B,12",
         "BV1.2|A"},
        {CALL(ReadErrUnitVersion(out.text, out.text2, 2, kBusCom)),
         {Frame(0x43, 0x01)},
         "A,B,123",
         "|",
         false},
        {CALL(ReadErrUnitVersion(out.text, out.text2, 2, kMissingCom)), {}, "", "|", false},
    });
}

TEST_F(Firmware, ConnectSendsBothStepsWhateverBecomesOfTheFirst) {
    const std::vector<std::string> steps{"FE FE FE FE FE 01 43 10 03 0D",
                                         "FE FE FE FE FE 01 43 10 04 F1 02 03 04 0D"};
    // The number goes out as four bytes, highest first, so anything negative or above 32 bits is
    // refused before the first step.
    Check({
        {CALL(ErrUnitUpgradeConnect(2, kBusCom, 0xF1020304, 0.1, 0)), steps},
        Refused(CALL(ErrUnitUpgradeConnect(191, kBusCom, 1, 0.1, 0))),
        Refused(CALL(ErrUnitUpgradeConnect(2, kBusCom, 0x100000000, 0.1, 0))),
        Refused(CALL(ErrUnitUpgradeConnect(2, kBusCom, -1, 0.1, 0))),
        Refused(CALL(ErrUnitUpgradeConnect(2, kBusCom, 1, NAN, 0))),
    });
    // Only the first step loses its reply. The second is still sent, but the result is false.
    line.drop_replies = 1;
    Check({{CALL(ErrUnitUpgradeConnect(2, kBusCom, 0xF1020304, 0.1, 0)), steps, "", kNoOutput, false}});
    // Position 0 means all units here. With no reply to wait for, each step is followed by the
    // given 0.25 s.
    EXPECT_THAT(Pauses([] { EXPECT_TRUE(ErrUnitUpgradeConnect(0, kBusCom, 1, 0.25, 0)); }),
                ElementsAre(250, 250));
}

TEST_F(Firmware, TheLargestImageArrivesWhole) {
    // The block number is one byte, so 255 blocks of 1024 are the most; one byte more would need
    // block 256.
    EXPECT_FALSE(Upgrade(2, 255 * 1024 + 1));
    EXPECT_FALSE(Upgrade(2, 0));
    EXPECT_FALSE(Upgrade(191, 1));
    EXPECT_FALSE(ErrUnitUpgrade(2, kBusCom, Path("missing.bin").string().c_str(), 0));
    // Nothing was sent, so the unit is still empty and the next transfer can begin at block 1.
    EXPECT_THAT(line.writes, IsEmpty());

    EXPECT_TRUE(Upgrade(2, 255 * 1024));
    EXPECT_TRUE(unit.complete && unit.image == image);
    EXPECT_EQ(GetErrUnitUpgradeStage(), 100);
}

TEST_F(Firmware, ATransferToAllIsPacedAndHasNoProgress) {
    // The stage expected on the way is 0.1, not the 50 that one block of two would give.
    Post(0.6, [] { EXPECT_EQ(GetErrUnitUpgradeStage(), 0.1); });
    EXPECT_THAT(Pauses([&] { EXPECT_TRUE(Upgrade(0, 1025)); }), ElementsAre(250, 250));
    // Block 2 of 2 holds one byte: number 02, length 00 01, total 02, data 14, and their sum 19.
    EXPECT_EQ(line.TakeSent().back(), "FE FE FE FE FE 01 FF 10 05 02 00 01 02 14 19 0D");
    EXPECT_TRUE(unit.complete && unit.image == image);
    EXPECT_EQ(GetErrUnitUpgradeStage(), 100);
}

TEST_F(Firmware, TheHostWatchesAndStopsFromInsideTheWaits) {
    double seen = 0;
    line.reply_delay = 1;
    // With replies 1 s late, one block of four is confirmed at 1.7 s and the second is on its way.
    // The stop lets that one finish, so the stage ends at 50 and the call still returns true.
    Post(1.7, [&] {
        seen = GetErrUnitUpgradeStage();
        ErrUnitUpgradeStop();
    });
    EXPECT_TRUE(Upgrade(2, 4096));
    EXPECT_EQ(seen, 25);
    EXPECT_EQ(GetErrUnitUpgradeStage(), 50);
    EXPECT_THAT(line.writes, SizeIs(2));
}

TEST_F(Firmware, ARefusedOrUnansweredBlockEndsTheTransfer) {
    unit.refused_block = 3;
    // Whatever stands in front of the replies, blocks 1 and 2 must be recognised as taken and
    // block 3 as refused. The refused block is not sent again.
    for (const char* preamble : {"", "FE FE", "FE FE FE FE", "FE FE FE FE FE", "FD FD FD FD FD", "33 7F"}) {
        SCOPED_TRACE(preamble);
        unit.preamble = Hex(preamble);
        unit.image.clear();
        EXPECT_FALSE(Upgrade(2, 4096));
        EXPECT_THAT(line.TakeSent(), SizeIs(3));
        EXPECT_EQ(GetErrUnitUpgradeStage(), 50);
    }

    unit.refused_block = 0;
    unit.preamble.clear();
    unit.restarts_on_block = 2;
    // Both noises end in 17 as a real reply does, yet neither may confirm block 2.
    for (const char* noise : {"A0 33 44 55 17", "A0 10 44 55 17"}) {
        SCOPED_TRACE(noise);
        unit.restart_noise = Hex(noise);
        unit.image.clear();
        EXPECT_FALSE(Upgrade(2, 4096));
        EXPECT_THAT(line.TakeSent(), SizeIs(2));
        EXPECT_EQ(GetErrUnitUpgradeStage(), 25);
    }

    // Position 7 is address 0x48, which the boot loader ignores. One wait of about 3 s ends the
    // transfer, without a second try.
    EXPECT_THAT(Pauses([&] { EXPECT_FALSE(Upgrade(7, 4096)); }), ElementsAre(3001));
    EXPECT_EQ(GetErrUnitUpgradeStage(), 0.1);
}

}  // namespace
}  // namespace qkcom
