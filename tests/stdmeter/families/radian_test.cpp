// The RD-31 and RX-30.
#include <cmath>

#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

using sim::Field;

// Plays the meter on the simulated line and checks which blocks the library asks for, how it turns
// their floats into lists and records, and what it does when a block is missing or damaged. The
// fixture answers each request from a map of blocks, so a test changes a reading by editing the
// map before it reads. The blocks asked for are then compared as a string of index digits, which
// shows order and retries alike. Every frame ends in the two-byte sum of all bytes before it,
// added here.
sim::Bytes WithSum(const sim::Bytes& frame) {
    unsigned sum = 0;
    for (const unsigned char byte : frame) sum += byte;
    // The sum keeps its low 16 bits only.
    return frame + Field(sum % 0x10000, 2);
}

// Encodes four-byte floats: a signed exponent, then 24 bits whose leading 1 is implied. For 5 the
// exponent is 2 and 5 / 4 leaves a fraction of 0.25, giving 02 200000. Zero and negative values do
// not fit this formula, so the tests write those out in hex.
sim::Bytes Floats(const std::vector<double>& positive_values) {
    sim::Bytes bytes;
    for (const double value : positive_values) {
        const int exponent = std::ilogb(value);
        bytes +=
            Field(exponent & 0xFF) + Field(std::llround(std::ldexp(value, 23 - exponent)) - (1 << 23), 3);
    }
    return bytes;
}

class RadianMeter : public FamilyTest {
protected:
    RadianMeter() {
        line.AnswerWith([this](const sim::Bytes& request) -> sim::Bytes {
            // Whatever is not a block request is acknowledged with A3 and its own command byte.
            if (!request.starts_with(Hex("A6 2E"))) return WithSum(Hex("A3") + request.substr(1, 1));
            // Byte 5 is the block index. A block that is absent from the map gets no answer, so
            // erasing an entry plays a meter that stays silent.
            const auto block = blocks.find(sim::Number(request, 5));
            return block == blocks.end() ? "" : WithSum(Hex("A6 2E 0010") + block->second);
        });
    }

    std::string TakeBlocksAsked() {
        std::string indexes;
        // In the spelt frame, character 16 is the low digit of byte 5, so one digit names each
        // block up to F.
        for (const std::string& frame : line.TakeSent()) indexes += frame.substr(16, 1);
        return indexes;
    }

    // Each block holds four floats, the 0010 (16) bytes of the reply header. The values in hex are
    // -1.75 (00 A00000), -60 (05 900000) and one far too large for a power factor (7F 7FFFFF),
    // which is listed as 0.000.
    std::map<std::uint32_t, sim::Bytes> blocks{
        {0, Floats({220.5, 221.25, 222.125, 9})},
        {1, Floats({5, 4.5, 0.25, 9})},
        {2, Floats({101, 102, 103, 300})},
        {3, Floats({201, 202, 203, 600})},
        {4, Floats({301, 302}) + Hex("00 A00000") + Floats({900})},
        {5, Floats({50.5, 9, 9, 9})},
        {6, Floats({300, 30}) + Hex("05 900000") + Floats({9})},
        {7, Floats({0.75, 0.875}) + Hex("7F 7FFFFF") + Floats({9})},
    };
};

TEST_F(RadianMeter, FullReadGivesTheStandardList) {
    for (const char* model : {"RD-31", "RX-30"}) {
        // Without this, the second model would start with the list of the first.
        Meter().LastStdMeterData.clear();
        // The phases are listed as 360 minus the block's value: 300, 30 and -60 give 60, 330 and
        // 60. The total power factor is computed, 300 / 600 = 0.500.
        EXPECT_EQ(
            List(model),
            "220.5000,221.2500,222.1250,5.0000,4.5000,0.2500,60.00,330.00,60.00,101.0000,102.0000,103.0000,"
            "301.0000,302.0000,-1.7500,201.0000,202.0000,203.0000,300.0000,900.0000,600.0000,50.5000,"
            "0.750,0.875,0.000,0.500,120,240");
        EXPECT_EQ(TakeBlocksAsked(), "01234567");
    }
    // Byte 12 starts the fourth float, the total apparent power. Exponent 81 is -127, so the value
    // is practically zero, and the power factor is given as 0 instead of a huge quotient.
    blocks[3].replace(12, 4, Hex("81 000000"));
    EXPECT_THAT(List("RD-31"), testing::EndsWith(",0.0000,50.5000,0.750,0.875,0.000,0.000,120,240"));
}

TEST_F(RadianMeter, WiringChoosesTheBlocks) {
    // The higher blocks only need to exist here, since the test looks at the indexes asked for.
    for (std::uint32_t index = 9; index <= 0xF; ++index) blocks[index] = blocks[0];
    const std::pair<int, const char*> cases[] = {
        {2, "A1BCD567"}, {3, "0123F567"}, {4, "A1BCE567"}, {9, "01234567"}, {6, "A1BCD567"}};
    for (const auto& [wiring, asked] : cases) {
        set_point.WiringMode = wiring;
        List("RD-31");
        EXPECT_EQ(TakeBlocksAsked(), asked) << wiring;
    }
    TextBuffer text{""};
    // An independent read follows the last wiring, 6, but asks for block 9 where the normal read
    // asks for 6.
    EXPECT_TRUE(StdMeter_Read_Independent(text, "RD-31", kSourceCom));
    EXPECT_EQ(TakeBlocksAsked(), "A1BCD597");
}

TEST_F(RadianMeter, ShortReadFillsTheRecord) {
    set_point.WiringMode = 2;
    // The caller's record gets the meter's own 300 and 30 for the first two phases, and this set
    // value, folded to 315, for the third.
    set_point.PhiC = -45;
    EXPECT_EQ(Measured("RD-31"), "U 220.5 221.25 222.125 I 5 4.5 0.25 Phi 60 330 60 Ang 121 241");
    EXPECT_THAT(line.TakeSent(), ElementsAre("A6 2E 00 04 00 00 FF FD 02 D4", "A6 2E 00 04 00 01 FF FD 02 D5",
                                             "A6 2E 00 04 00 06 FF FD 02 DA"));
    EXPECT_EQ(MeasuredForCaller("RD-31"), "U 220.5 221.25 222.125 I 5 4.5 0.25 Phi 300 30 315 Ang 121 241");
}

TEST_F(RadianMeter, ShortReadIsNotHandedOutAsAList) {
    EXPECT_EQ(FreshList("RD-31"), "false");
    EXPECT_EQ(TakeBlocksAsked(), "016");
    // The short read did succeed and filled the record, but three blocks cannot make up a list.
    EXPECT_EQ(Meter().MeasuredData.Ub, 221.25);
}

TEST_F(RadianMeter, MissingBlockFailsTheReadAndRestartsTheRx30) {
    // One damaged reply makes the RX-30 start again from block 0, hence the doubled 0.
    line.truncate_replies = 1;
    EXPECT_THAT(List("RX-30"), testing::StartsWith("220.5000,"));
    EXPECT_EQ(TakeBlocksAsked(), "001234567");

    // The RD-31 goes on past the missing block to the last one and then fails. The RX-30 stops at
    // it and starts over, three times for each read.
    blocks.erase(1);
    ExpectFailedRead("RD-31");
    EXPECT_EQ(TakeBlocksAsked(),
              "016"
              "01234567");
    ExpectFailedRead("RX-30");
    EXPECT_EQ(TakeBlocksAsked(),
              "010101"
              "010101");
}

TEST_F(RadianMeter, ABlockWhoseSumFailsIsNoReply) {
    // Three bad blocks spoil the short read and the fourth spoils the first block of the full
    // read, which fails although the other seven arrive whole.
    line.corrupt_replies = 3 + 1;
    ExpectFailedRead("RD-31");
    EXPECT_EQ(TakeBlocksAsked(),
              "016"
              "01234567");

    line.corrupt_replies = 2;
    EXPECT_THAT(Measured("RX-30"), HasSubstr("U 220.5 221.25 222.125 I 5 4.5 0.25"));
    EXPECT_THAT(List("RX-30"), testing::StartsWith("220.5000,"));
    EXPECT_EQ(TakeBlocksAsked(),
              "00016"
              "01234567");
}

TEST_F(RadianMeter, RangeSettingSendsWiringAndEnergyPerPulse) {
    // 6.4e7 pulses per kWh: 1 / 64000 Wh is 1.024 * 2^-16.
    const std::string pulses = Spell(WithSum(Hex("A6 32 0007 00 01 00 F0 03126E")));
    EXPECT_TRUE(SetRange("RD-31", 4, 220, 5));
    EXPECT_THAT(line.TakeSent(), ElementsAre("A6 1D 00 03 02 0B 03 00 D6", pulses));
    EXPECT_TRUE(SetRange("RX-30", 4, 220, 5));
    EXPECT_THAT(line.TakeSent(), ElementsAre("A6 1D 00 03 02 01 03 00 CC", pulses));

    // Two lost answers do not fail the setting, and nothing is sent twice; only a port that cannot
    // be used does.
    line.drop_requests = 2;
    EXPECT_TRUE(SetRange("RD-31", 1, 220, 5));
    EXPECT_THAT(line.TakeSent(), ElementsAre("A6 1D 00 03 02 00 03 00 CB", HasSubstr("07 00 00 00 F0")));
    line.unplugged = true;
    EXPECT_FALSE(SetRange("RD-31", 1, 220, 5));
}

TEST_F(RadianMeter, CustomFrame) {
    const struct {
        std::vector<sim::Bytes> replies;
        int result;
        const char *reply, *data;
    } cases[] = {
        {{Hex("A3 1D 00C0")}, 0, "A31D00C0", ""},
        {{Hex("A6 1D 0002 1234 010B")}, 0, "A61D00021234010B", "1234"},
        {{Hex("A9 1D 0002 0012 00DB"), Hex("A9 1D 0002 0012 00DA")}, 18, "A91D0002001200DA", ""},
        {{"", Hex("A6 1D 0000 00C3"), Hex("A6 1D")}, -1, "A61D:RECV_BAD", ""},
    };
    sim::Line& own = Com(kMeterCom);
    for (const auto& c : cases) {
        TextBuffer reply, data;
        own.Script(c.replies);
        EXPECT_EQ(RadianComm(reply, data, 0xA6, 0x1D, "020b03", kMeterCom), c.result);
        EXPECT_EQ(reply.Text(), c.reply);
        EXPECT_EQ(data.Text(), c.data);
        // One request for each scripted reply: a good answer ends the tries at once.
        EXPECT_EQ(own.TakeSent(), std::vector<std::string>(c.replies.size(), "A6 1D 00 03 02 0B 03 00 D6"));
    }
    EXPECT_EQ(own.settings.baud, 57600);

    // A block that came late names another command: it is passed over, and the asked command's own counts.
    for (const bool answered : {true, false}) {
        TextBuffer reply, data;
        own.reply_delay = 0.3;
        own.Say(Hex("A6 2E 0002 1234 011C"), 0.05);
        own.Script({answered ? Hex("A3 1D 00C0") : ""});
        EXPECT_EQ(RadianComm(reply, data, 0xA6, 0x1D, "020b03", kMeterCom), answered ? 0 : -1);
        EXPECT_EQ(reply.Text(), answered ? "A31D00C0" : "RECV_BAD");
        own.TakeSent();
    }
    own.reply_delay = 0;

    TextBuffer reply, data;
    // A port that does not exist leaves the reply text as it was.
    EXPECT_EQ(RadianComm(reply, data, 0xA6, 0x1D, "", kMissingCom), -1);
    EXPECT_EQ(reply.Text(), TextBuffer::kUntouched);
    // Hex text with an odd number of digits is refused before anything is sent.
    EXPECT_EQ(RadianComm(reply, data, 0xA6, 0x1D, "020", kMeterCom), -1);
    EXPECT_THAT(own.TakeSent(), IsEmpty());

    // 300 bytes of FF add up to 0x12AD4; with A6, 1D and the length 012C that makes 0x12BC4, of
    // which 2BC4 is sent.
    RadianComm(reply, data, 0xA6, 0x1D, std::string(600, 'F').c_str(), kMeterCom);
    EXPECT_THAT(own.TakeSent(), Contains(testing::EndsWith("FF FF 2B C4"))) << "the sum wraps";
}

}  // namespace
}  // namespace qkcom
