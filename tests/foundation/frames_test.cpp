// Building frames, and telling when one is whole.
#include "foundation/links/a3_frame.h"
#include "foundation/links/bus/bus_frame.h"
#include "foundation/links/dlt645.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/frame_rules.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using Frames = BenchTest;

// Expected from the builder and given to the decoder, so both are held to the same bytes.
constexpr char k645Frame[] = "680100000000006811043C33B3414916";

TEST_F(Frames, AreBuilt) {
    // Modbus sends the low byte of its CRC first.
    EXPECT_EQ(Crc16ModbusHex("010300000001"), "840A");
    EXPECT_EQ(HexSum16("FFFF"), "01FE");
    // The check byte goes in before the last byte and brings the sum to FF: 02 + 01 + 03 = 06, and
    // FF - 06 = F9.
    EXPECT_EQ(InsertFFSum("020103"), "0201F903");
    // The third byte is the whole length, 7, and 33 + 31 = 64 is the check sum. The CR form also
    // adds its length byte: 04 + 33 + 31 = 68.
    EXPECT_EQ(Spell(ErrUnitFrame({1, 0x42, 0x33, "1"})), "01 42 07 33 31 64 17");
    EXPECT_EQ(Spell(ErrUnitFrameCR({1, 0x42, 0x33, "1"})), "01 42 04 33 31 68 17 0D");
    // With 6 bytes around it, 250 bytes of text make 256, one more than the length byte can hold.
    EXPECT_THROW(ErrUnitFrame({1, 0x42, 0x33, Bytes(250, 'x')}), ConversionError);
    EXPECT_EQ(A301Frame("F807"), "A30103F807FF");
    EXPECT_EQ(A3Payload("A30103F807FF"), "F807");
    EXPECT_EQ(A3Payload("A30103F807"), "");
    EXPECT_EQ(Code645_2007("000000000001", "11", "0E800009", ""), k645Frame);
}

TEST_F(Frames, Dlt645IsTakenApart) {
    const Frame645 frame = Decode645Frame(std::string{"FEFE"} + k645Frame).value();
    EXPECT_EQ(frame.Addr + ' ' + frame.Ctrl + ' ' + frame.Data, "000000000001 11 3C33B341");
    // Each byte loses 33 and the order is reversed: 3C 33 B3 41 becomes 09 00 80 0E, read
    // backwards as 0E800009.
    EXPECT_EQ(Transform645Bytes(frame.Data, Offset645::Subtract), "0E800009");
    // The digits 68 also occur across the two bytes 06 80, where no frame starts.
    EXPECT_FALSE(Decode645Frame(std::string{"0680"} + k645Frame));
}

TEST_F(Frames, AreWholeWithTheirLastByteAndNotBefore) {
    const std::string envelope = ToHex(sim::WithCrc(Hex("B2 02 0002 5A 11")));
    const struct {
        FrameRule rule;
        std::string noise, frame;
        bool cuts_noise, checks_content;
    } cases[] = {
        {FrameRule::EndsIn0000, "", "AA75010000", false, false},
        {FrameRule::Modbus, "", "010300000001840A", false, true},
        {FrameRule::Envelope, "00B2", envelope, true, true},
        {FrameRule::Bluetooth, "00", "7E7E7E5A0601DB7EA5", false, true},
        {FrameRule::Board, "FFFE", "01410710001017", false, true},
        {FrameRule::A301, "55", "A30103F807FF", true, true},
        {FrameRule::A401, "55", "A40103F807FF", true, true},
        {FrameRule::Firmware, "FE", "01420617", false, false},
        {FrameRule::Dlt645, "FEFE", k645Frame, true, true},
        {FrameRule::Dlt645, "FE6833", k645Frame, true, true},
        {FrameRule::EndsInCr, "", "410D", false, false},
        {FrameRule::EndsInSemicolon, "", "413B", false, false},
        {FrameRule::Radian, "", "A60D0002112200E8", false, false},
        {FrameRule::Radian, "", "A30D00B0", false, false},
    };
    for (const auto& [rule, noise, frame, cuts_noise, checks_content] : cases) {
        SCOPED_TRACE(frame);
        std::string hex = noise + frame;
        for (std::size_t size = 2; size < hex.size(); size += 2) {
            // A fresh copy for each call, because IsProtocolFrame may cut leading noise from the
            // string it is given.
            std::string part = hex.substr(0, size);
            EXPECT_FALSE(IsProtocolFrame(part, rule)) << part;
        }
        std::string damaged = hex;

        if (checks_content) {
            // Changes the low digit of the third byte from the end and leaves the length as it
            // was, so only a check of the content can notice.
            damaged[damaged.size() - 5] = 'D';
            EXPECT_FALSE(IsProtocolFrame(damaged, rule));
        }
        EXPECT_TRUE(IsProtocolFrame(hex, rule));
        EXPECT_EQ(hex, cuts_noise ? frame : noise + frame);
    }
    // A301 is found at the second digit here, across two bytes, before the aligned one at the
    // seventh.
    std::string misaligned = "0A3010A30103F807FF";
    EXPECT_FALSE(IsProtocolFrame(misaligned, FrameRule::A301));
}

}  // namespace
}  // namespace qkcom
