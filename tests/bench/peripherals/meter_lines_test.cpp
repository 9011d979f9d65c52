// The RS-485 ports that the host holds, and the optical sign-on.
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using platform::Parity;

constexpr int kLineCom = 6;
// The last data byte is 16h, the same as the end byte, so a receiver that stops at the first 16h
// would cut the frame two bytes short.
constexpr char kReadReply[] = "6801000000000068910533333433164A16";
// Control code D1h is the 91h of a normal reply with the abnormal bit, 40h, set.
constexpr char kAbnormalReply[] = "6801000000000068D10135D816";

class Rs485 : public BenchTest {
protected:
    // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does
    // not allow. `line` is initialised before this body runs, so the simulated port is there to be
    // opened.
    Rs485() { EXPECT_TRUE(Open485CommPort(&handle, "2400,E,8,1", kLineCom)); }
    // Runs after tests that leave `handle` at 0 too; closing 0 succeeds, as TheHandleIsNeverStale
    // checks.
    ~Rs485() override { Close485CommPort(&handle); }

    sim::Line& line = Com(kLineCom);
    qk_handle handle = 0;
    TextBuffer hex;
};

TEST_F(Rs485, TheHandleIsNeverStale) {
    Dll_Port_Close();
    EXPECT_TRUE(Set485CommPort(&handle, "1200,O,7,1"));
    EXPECT_EQ(line.settings, (sim::LineSettings{1200, Parity::Odd, 7}));
    EXPECT_TRUE(Open485CommPort(&handle, "9600,N,8,1", kLineCom));
    // The constructor opened the port once, so the three calls since then have opened it just once
    // more.
    EXPECT_EQ(line.times_opened, 2);

    // Settings that cannot be parsed cost the host its port: it is closed and the handle set to 0.
    // Calls with that 0 then fail without touching their output.
    EXPECT_FALSE(Set485CommPort(&handle, "fast"));
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(line.is_open);
    EXPECT_FALSE(Send485Data(handle, "68"));
    EXPECT_FALSE(Recv645Data(handle, hex));
    EXPECT_EQ(hex.Text(), TextBuffer::kUntouched);

    EXPECT_TRUE(Open485CommPort(&handle, "9600,N,8,1", kLineCom));
    // The port held so far is given up even though the new one cannot be opened.
    EXPECT_FALSE(Open485CommPort(&handle, "9600,N,8,1", kMissingCom));
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(line.is_open);
    EXPECT_TRUE(Close485CommPort(&handle));
}

TEST_F(Rs485, SendsWholeOrByteByByte) {
    EXPECT_TRUE(Send485Data(handle, "68ab16"));
    // The text must be hex digits without spaces; lower case is accepted.
    EXPECT_FALSE(Send485Data(handle, "68 16"));
    Set485ByteDealy(5);
    // Three bytes at 5 ms each. With a delay the bytes go out as separate writes, and a negative
    // delay brings back the single write.
    EXPECT_NEAR(Duration([&] { EXPECT_TRUE(Send485Data(handle, "010203")); }), 0.015, 0.002);
    Set485ByteDealy(-5);
    EXPECT_TRUE(Send485Data(handle, "0405"));
    EXPECT_THAT(line.TakeSent(), ElementsAre("68 AB 16", "01", "02", "03", "04 05"));
}

// At 300 baud ten bytes take a third of a second to cross, and the meter answers 0.3 s after the last.
TEST_F(Rs485, TheSilenceCountsOnceTheRequestHasLeftTheLine) {
    // A character has ten bits here, so the request takes 10 * 10 / 300 = 0.33 s and the answer
    // starts at 0.63 s. Counted from the return of Send485Data, that would exceed the 0.5 s of
    // silence that ReceivesByCount measures.
    ASSERT_TRUE(Set485CommPort(&handle, "300,E,7,1"));
    line.paced = true;
    line.reply_delay = 0.3;
    line.AnswerWith([](const sim::Bytes& request) { return request.size() == 10 ? Hex("01 02") : ""; });
    EXPECT_TRUE(Send485Data(handle, "00112233445566778899"));
    EXPECT_TRUE(Recv485Data(handle, hex, 4));
    EXPECT_EQ(hex.Text(), "0102");
}

TEST_F(Rs485, ReceivesByCount) {
    line.piece_size = 2;
    line.piece_gap = 0.4;
    line.Say(Hex("01 02 03 04 05 06 07"));
    // The count is in hex digits: 10 means five bytes. Two bytes come at a time, so the receive
    // ends with six, and the seventh is left for the next call.
    EXPECT_TRUE(Recv485Data(handle, hex, 10));
    EXPECT_EQ(hex.Text(), "010203040506");

    // The leftover 07 comes after 0.4 s and is one byte short of the four digits; another 0.5 s of
    // silence then ends the wait.
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(Recv485Data(handle, hex, 4)); }), 0.4 + 0.5, 0.01);
    EXPECT_EQ(hex.Text(), "RECV_BAD");
}

TEST_F(Rs485, A645FrameComesInPiecesAndMayHoldItsEndByte) {
    line.piece_size = 1;
    // The 21 bytes take about 18 s to arrive, so the limit has to apply to each gap and not to the
    // whole frame.
    line.piece_gap = 0.9;
    line.Say(Hex("FE FE FE FE") + Hex(kReadReply));
    EXPECT_TRUE(Recv645Data(handle, hex));
    EXPECT_EQ(hex.Text(), kReadReply);

    // Everything but the end byte. The 16h inside the data must not pass for it.
    line.Say(Hex(kReadReply).substr(0, 16));
    EXPECT_FALSE(Recv645Data1(handle, hex));
    EXPECT_EQ(hex.Text(), "RECV_BAD");
}

TEST_F(Rs485, A645FrameIsFoundAtItsRealStartAndTakenOnlyIntact) {
    std::string bad_sum = kReadReply;
    // Digits 30 and 31 are the checksum, 4A; digits 18 and 19, changed below, are the length, 05.
    // With length 02 the checksum would be looked for at 34 and the end byte at 33, so the frame
    // fails.
    bad_sum.replace(30, 2, "4B");
    std::string hit_length = kReadReply;
    hit_length.replace(18, 2, "02");
    const struct {
        std::string received;
        std::string taken;
    } cases[] = {
        {"33 68 AA AA AA AA AA AA AA" + std::string{kReadReply}, kReadReply},
        {"68 01 00 00", "RECV_BAD"},
        {bad_sum, "RECV_BAD"},
        {hit_length, "RECV_BAD"},
    };
    for (const auto& [received, taken] : cases) {
        SCOPED_TRACE(received);
        for (const auto receive : {Recv645Data, Recv645Data1}) {
            line.Say(Hex(received));
            EXPECT_EQ(receive(handle, hex), taken != "RECV_BAD");
            EXPECT_EQ(hex.Text(), taken);
        }
    }
}

TEST_F(Rs485, OnlyOneReceiverTakesAnAbnormal645Reply) {
    line.Say(Hex(kAbnormalReply));
    // The refusal comes as soon as the frame is whole; waiting for the silence to run out would
    // take far longer than 10 ms.
    EXPECT_LT(Duration([&] { EXPECT_FALSE(Recv645Data(handle, hex)); }), 0.01);
    EXPECT_EQ(hex.Text(), "RECV_BAD");

    line.Say(Hex(kAbnormalReply));
    EXPECT_TRUE(Recv645Data1(handle, hex));
    EXPECT_EQ(hex.Text(), kAbnormalReply);
}

TEST_F(Rs485, BabbleAndANestedCloseEndAReceive) {
    // These bytes hold an end byte but no 68h, so they never make a frame, and 100000 digits are
    // more than a receive should wait for. Both calls must end on their own.
    line.babble = Hex("16 55 55 55 55 55 55 55");
    EXPECT_FALSE(Recv485Data(handle, hex, 100000));
    EXPECT_FALSE(Recv645Data(handle, hex));

    line.babble.clear();
    // Runs while Recv645Data is waiting. The receive has to notice that its port has gone and
    // return at once, without using the closed handle again.
    Post(0.1, [&] { Close485CommPort(&handle); });
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(Recv645Data(handle, hex)); }), 0.1, 0.01);
    EXPECT_EQ(sim::StaleHandleUses(), 0);
}

using OpticalPort = BenchTest;

TEST_F(OpticalPort, SignsOn) {
    // The identification follows the slash, three letters and the baud character, or stands in the
    // parentheses of a data set. It must not be empty, and its line must be finished. The literal
    // after \x02 is split because the C would otherwise be read as a further hex digit, giving
    // 2Ch.
    const struct {
        std::string reply;
        std::optional<std::string> identification;
    } cases[] = {
        {"/ABC5METER01\r\n", "METER01"},
        {"\x02"
         "C.1.(12345678)\x03",
         "12345678"},
        {"/ABC5\r\n", std::nullopt},
        {"\x15", std::nullopt},
        {"/ABC5METER01", std::nullopt},
    };
    sim::Line& line = Com(kLineCom);
    line.piece_size = 3;
    for (const auto& [reply, identification] : cases) {
        SCOPED_TRACE(reply);
        // The four zero bytes are a write of their own and get the empty reply; the real one
        // answers the request after them.
        line.Script({"", reply});
        TextBuffer text;
        EXPECT_EQ(Read_SerialNumber(text, 0, kLineCom), identification.has_value());
        EXPECT_EQ(text.Text(), identification.value_or(TextBuffer::kUntouched));
        EXPECT_THAT(line.TakeSent(), ElementsAre("00 00 00 00", "2F 3F 21 0D 0A"));
    }
    EXPECT_EQ(line.settings, (sim::LineSettings{300, Parity::Even, 7}));
}

// At 300 baud the request takes 0.3 s to cross, and a meter may take from 0.2 s to 1.5 s after its last
// character before it begins to answer, which then comes at 300 baud too.
TEST_F(OpticalPort, HearsAMeterThatTakesTheTimeItsStandardGivesIt) {
    // Four zero bytes and the five characters of "/?!\r\n", at ten bits each: 0.3 s.
    constexpr double kRequestSeconds = 9 * 10 / 300.0;
    sim::Line& line = Com(kLineCom);
    line.paced = true;
    line.AnswerWith([](const sim::Bytes& request) -> sim::Bytes {
            return request == "/?!\r\n" ? "/ABC5METER01\r\n" : "";
        })
        .listens_at = sim::LineSettings{300, Parity::Even, 7};
    TextBuffer text;
    // The reply's 14 characters take 0.47 s, so after a delay of 1.4 s it ends 1.87 s after the
    // request. The 1.5 s can therefore limit only the wait for its beginning.
    for (const double answers_after : {0.2, 0.3, 1.4}) {
        SCOPED_TRACE(answers_after);
        line.reply_delay = answers_after;
        EXPECT_TRUE(Read_SerialNumber(text, 0, kLineCom));
        EXPECT_EQ(text.Text(), "METER01");
    }
    // Just past the limit. The call gives up 1.5 s after the request has left the line, not 1.5 s
    // after it was written.
    line.reply_delay = 1.6;
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(Read_SerialNumber(text, 0, kLineCom)); }), kRequestSeconds + 1.5,
                0.005);
}

}  // namespace
}  // namespace qkcom
