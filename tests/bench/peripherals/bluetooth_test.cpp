// The bluetooth test module, the DL/T 645 bluetooth unit, and their addresses.
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using platform::Parity;
using testing::EndsWith;
using testing::StartsWith;

constexpr int kBtCom = 6;
constexpr char kSettings[] = "2400,O,8,1";
constexpr char kMac[] = "C0:00:00:00:00:01";

// Builds a unit's frame from control code, length and data as they stand on the wire, where each
// data byte already has 33h added. The sum covers the body from the first 68h: for "91 02 33 34"
// it comes to 1CBh, so the frame ends in CB 16.
sim::Bytes UnitReply(std::string_view control_and_data) {
    const sim::Bytes body = Hex("68 01 00 00 00 00 00 68") + Hex(control_and_data);
    return body + sim::Sum(body) + Hex("16");
}

// The module's answer to `command`, with its one byte of data.
sim::Bytes ModuleReply(int command, int data) {
    // The length byte 07 counts from 5Ah to the closing A5h: 5A, 07, command, data, sum, 7E, A5.
    // The sum starts at the first 7Eh, so command 0 with data 1 gives 1DCh and sends DC.
    const sim::Bytes body = Hex("7E 7E 7E 5A 07") + sim::Field(command) + sim::Field(data);
    return body + sim::Sum(body) + Hex("7E A5");
}

class Bluetooth : public BenchTest {
protected:
    // The message of a command that failed.
    std::string Failure(qk_bool result) const {
        // The command has already run when this body is entered, since its result is the argument,
        // so `message` holds its text by now.
        EXPECT_FALSE(result);
        return message.Text();
    }

    sim::Line& line = Com(kBtCom);
    TextBuffer message;
};

TEST_F(Bluetooth, ModuleCommands) {
    // Byte 5 of a request, after three 7Eh, 5Ah and the length, is the command, and the reply has
    // to name it again. The 00 in front is noise that the receiver must skip.
    line.AnswerWith([](const sim::Bytes& request) { return Hex("00") + ModuleReply(request.at(5), 0); });
    line.piece_size = 4;
    EXPECT_TRUE(BtReset(message, kBtCom));
    EXPECT_TRUE(BtConnectMeter(message, "123456789012", kBtCom));
    // The 9 is sent as 01, so that argument works as a flag and not as a number.
    EXPECT_TRUE(BtSetMeterChannel(message, 1, 2, 3, 4, 9, 5, kBtCom));
    EXPECT_TRUE(BtSetChannel(message, 1, 2, 3, 4, kBtCom));
    // Success leaves an empty message, not an untouched one.
    EXPECT_EQ(message.Text(), "");
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("7E 7E 7E 5A 06 00 DA 7E A5", "7E 7E 7E 5A 0C 01 12 90 78 56 34 12 97 7E A5",
                            "7E 7E 7E 5A 0C 02 01 02 03 04 01 05 F2 7E A5",
                            "7E 7E 7E 5A 0A 03 01 02 03 04 EB 7E A5"));
    // These commands take no port settings; 9600 baud with even parity is what they set by
    // themselves.
    EXPECT_EQ(line.settings, (sim::LineSettings{9600, Parity::Even}));
}

TEST_F(Bluetooth, ModuleFailuresAreExplained) {
    // Three replies serve the first three commands: a whole frame with data 01, then two that stop
    // after the header. The last two commands meet silence, which takes 3 s to report for a reset
    // and 6 s for a connect.
    line.Script({Hex("7E 7E 7E 5A 07 00 01 DC 7E A5"), Hex("7E 7E 7E 5A"), Hex("7E 7E 7E 5A")});
    EXPECT_EQ(Failure(BtReset(message, kBtCom)), "data=01");
    EXPECT_EQ(Failure(BtReset(message, kBtCom)), "frame decode failed");
    EXPECT_EQ(Failure(BtSetChannel(message, 1, 2, 3, 4, kBtCom)), "frame decode failed:7E7E7E5A:RECV_BAD");
    EXPECT_NEAR(Duration([&] { EXPECT_EQ(Failure(BtReset(message, kBtCom)), "Recv_Bad"); }), 3, 0.01);
    EXPECT_NEAR(Duration([&] { BtConnectMeter(message, "123456789012", kBtCom); }), 6, 0.01);
    // Five commands, five frames: neither a refusal, a broken reply nor silence leads to a second
    // try.
    EXPECT_THAT(line.TakeSent(), SizeIs(5));
}

// BtSetMeterChannel's acknowledgement comes after its wait, into BtSetChannel's, 0.35 s before the module's
// own answer to that, a refusal. It names another command and is no answer.
TEST_F(Bluetooth, AReplyThatNamesAnotherCommandIsNoAnswer) {
    line.Script({""});
    EXPECT_EQ(Failure(BtSetMeterChannel(message, 1, 2, 3, 4, 0, 5, kBtCom)), "Recv_Bad");
    line.reply_delay = 0.4;
    for (const sim::Bytes& own : {ModuleReply(3, 1), sim::Bytes{}}) {
        // Queued before the call, so that it arrives while BtSetChannel is already listening. Its
        // data is 0, so taking it for the answer would turn the refusal, or the silence, into a
        // success.
        line.Say(ModuleReply(2, 0), 0.05);
        line.Script({own});
        EXPECT_EQ(Failure(BtSetChannel(message, 1, 2, 3, 4, kBtCom)), own.empty() ? "Recv_Bad" : "data=01");
    }
}

TEST_F(Bluetooth, UnitConnects) {
    const auto connect = [&] {
        return BtConnectMeter_CSG(message, "010203040506", kMac, kSettings, 1, kBtCom);
    };
    // Less 33h, the data of the first two replies are 00 01 and 01 02. The second byte is the
    // state: 01 is a connection, 02 is reported as a failure. The third reply has no data and so
    // no state, and the message ends with the raw frame instead.
    line.Script({Hex("FE FE") + UnitReply("91 02 33 34"), UnitReply("91 02 34 35"), UnitReply("91 00")});
    line.reply_delay = 1.25;
    EXPECT_TRUE(connect());
    EXPECT_THAT(message.Text(), StartsWith("BtConnectMeter_CSG=delaytime:1.25"));
    EXPECT_THAT(message.Text(), EndsWith(" frame:680100000000006891023334CB16"));
    // The 17 data bytes are four fixed ones, both MACs with their last byte first, and the 1, with
    // 33h added to each byte. The local MAC 01..06 becomes 39 38 37 36 35 34, and C0h in the other
    // becomes F3.
    EXPECT_THAT(line.TakeSent(), ElementsAre("68 01 00 00 00 00 00 68 91 11 34 33 B3 41 39 38 37 36 35 34 "
                                             "34 33 33 33 33 F3 34 3C 16"));
    EXPECT_EQ(line.settings, (sim::LineSettings{2400, Parity::Odd}));

    EXPECT_EQ(Failure(connect()), "bluetooth state=02");
    EXPECT_THAT(Failure(connect()), EndsWith("|680100000000006891006216"));
    EXPECT_NEAR(Duration([&] { EXPECT_EQ(Failure(connect()), "comm receive error:RECV_BAD"); }), 60, 0.01);
}

TEST_F(Bluetooth, UnitSetsTheChannel) {
    // Here a reply without data is a success, unlike in UnitConnects. D1h is 91h with the 40h bit
    // set, the mark of an abnormal reply; its data 34 35 are 01 02 less 33h, reported last byte
    // first as 0201.
    line.Script({UnitReply("91 00"), UnitReply("91 00"), UnitReply("D1 02 34 35")});
    EXPECT_TRUE(BtSetMeterChannel_CSG(message, kMac, kSettings, 1, 2, 1, 0, 1, 0, kBtCom));
    EXPECT_THAT(message.Text(), StartsWith("BtSetMeterChannel_CSG=delaytime:0.00"));
    EXPECT_TRUE(BtSetMeterChannel_CSG(message, kMac, kSettings, 1, 2, 0, 0, 1, 1, kBtCom));
    EXPECT_EQ(Failure(BtSetMeterChannel_CSG(message, kMac, kSettings, 1, 2, 2, 0, -1, 0, kBtCom)),
              "bluetooth state=0201");
    // The last data byte packs the four flags, lowest bit first: 1,0,1,0 is 05h, sent as 38, and
    // 0,0,1,1 is 0Ch, sent as 3F. With 2 and -1 among the flags, the channel bytes are left out
    // and the length drops from 07 to 04.
    EXPECT_THAT(line.TakeSent(), ElementsAre("68 01 00 00 00 00 00 68 11 07 3C 33 B3 41 34 35 38 ED 16",
                                             "68 01 00 00 00 00 00 68 11 07 3C 33 B3 41 34 35 3F F4 16",
                                             "68 01 00 00 00 00 00 68 11 04 3C 33 B3 41 49 16"));
}

TEST_F(Bluetooth, BadArgumentsSendNothing) {
    const auto set_channel = [&](const char* mac, uint8_t port) {
        return Failure(BtSetMeterChannel_CSG(message, mac, kSettings, 1, 2, 1, 0, 1, 0, port));
    };
    // Both the port and the address are bad, and the port is what gets reported, so it is opened
    // before the address is looked at.
    EXPECT_EQ(Failure(BtConnectMeter(message, "1", kMissingCom)), "open port failed");
    EXPECT_EQ(Failure(BtConnectMeter(message, "12345678901", kBtCom)), "meter address length is wrong!");
    EXPECT_THAT(Failure(BtConnectMeter(message, "12345678901x", kBtCom)), EndsWith("|"));
    EXPECT_THAT(Failure(BtSetChannel(message, 1, 2, 3, 256, kBtCom)), EndsWith("|"));
    EXPECT_EQ(Failure(BtConnectMeter_CSG(message, "01", "02", kSettings, 1, kBtCom)), "LocalMAC not right!");
    EXPECT_EQ(Failure(BtConnectMeter_CSG(message, kMac, "02", kSettings, 1, kBtCom)), "SlaveMAC not right!");
    // Twelve hex digits make a well-formed MAC, but FFFFFFFFFF is 1099511627775, thirteen digits
    // where a meter address has twelve.
    EXPECT_EQ(Failure(BtConnectMeter_CSG(message, kMac, "C0FFFFFFFFFF", kSettings, 1, kBtCom)),
              "meterAddress is not right!");
    EXPECT_EQ(set_channel("C0:00", kBtCom), "MeterMac is not right!");
    EXPECT_EQ(set_channel("C0FFFFFFFFFF", kBtCom), "meterAddress is not right!");
    EXPECT_EQ(set_channel(kMac, kMissingCom), "open port failed");
    EXPECT_THAT(line.TakeSent(), IsEmpty());
}

TEST_F(Bluetooth, AddressesAndMacs) {
    const char* mac = btAddressToMAC("123456789012", 5);
    EXPECT_STREQ(btMACToAddress(mac), "123456789012");
    // Checked after the conversion back, which must not overwrite the text that `mac` points to.
    // The address is one decimal number written in hex, 123456789012 = 1CBE991A14h, behind C and
    // the channel digit 5.
    EXPECT_STREQ(mac, "C51CBE991A14");
    EXPECT_STREQ(btAddressToMAC("000000000001", 15), "CF0000000001");
    EXPECT_STREQ(btMACToAddress("c0000000000a"), "000000000010");
    // The conversion itself does not limit the result to twelve digits; the commands refuse such a
    // MAC, as BadArgumentsSendNothing checks.
    EXPECT_STREQ(btMACToAddress("C0FFFFFFFFFF"), "1099511627775");

    EXPECT_STREQ(btAddressToMAC("12345678901", 5), "");
    EXPECT_STREQ(btAddressToMAC("12345678901x", 5), "");
    // The channel has one hex digit, so 15 is the last that fits.
    EXPECT_STREQ(btAddressToMAC("123456789012", 16), "");
    EXPECT_STREQ(btMACToAddress("C0000000000x"), "");
    EXPECT_STREQ(btMACToAddress(nullptr), "");
}

}  // namespace
}  // namespace qkcom
