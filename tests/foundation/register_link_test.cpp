// The register link and the source's envelope, through the exports that reach them.
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/options.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using sim::Source;
using testing::ContainsRegex;

constexpr int kOwnCom = 6;
using Export = qk_bool(char**, const char*, uint8_t);
// The five F9 bytes go ahead of the frame and lie outside its CRC. The frame reads one register at
// address 0 of slave B1h.
constexpr char kVersionRequest[] = "F9 F9 F9 F9 F9 B1 03 00 00 00 01 9E 3A";

class RegisterLink : public BenchTest {
protected:
    // The key is set before EnterEncryptMode, which needs it for an enveloped source. The frames
    // of the detection are dropped, so later TakeSent checks see the test's own traffic alone.
    Source& Connect(int version, int flags = 0) {
        Configure("System", "EnvelopeDefaultKey", Source::kFirmwareKey);
        Source& source = line.Add<Source>(version, flags);
        EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
        line.TakeSent();
        return source;
    }

    // Result and text must agree on each call, so the tests compare the text alone and take an
    // empty one as failure.
    static std::string Read(int slave, int first, int count) {
        TextBuffer hex;
        const bool ok = Read_Reg(hex, GetComHandle(), slave, first, count);
        EXPECT_EQ(ok, !hex.Text().empty());
        return hex.Text();
    }

    sim::Line& line = Com(kSourceCom);
};

TEST_F(RegisterLink, FirstWriteDetectsTheSourceAndWakesItUp) {
    Source& source = line.Add<Source>();
    EXPECT_TRUE(Set_HMC_CT1(1234, kSourceCom));
    // Nothing has detected the source yet, so the write asks for the version first. The value
    // travels as decimal digits: 1234 fills the two registers as 0000 1234, not as 04D2h.
    EXPECT_THAT(line.TakeSent(),
                ElementsAre(kVersionRequest,
                            "F9 F9 F9 F9 F9 " + Spell(sim::WithCrc(Hex("B1 10 0080 0002 04 0000 1234")))));
    EXPECT_EQ(Options().HmcCT1, 1234);

    EXPECT_FALSE(Set_HMC_CT1(10000, kSourceCom));
    EXPECT_FALSE(Set_HMC_CT1(-1, kSourceCom));
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    // Three attempts cost 1.2 s each, 3.6 s in all. The option then holds 0, neither the old 1234
    // nor the refused 5.
    source.refused = {0x80};
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(Set_HMC_CT1(5, kSourceCom)); }), 3 * (1.0 + 0.2), 0.02);
    EXPECT_THAT(line.TakeSent(), SizeIs(3));
    EXPECT_EQ(Options().HmcCT1, 0);
}

TEST_F(RegisterLink, ReadSurvivesTwoBadRepliesAndNoise) {
    Connect(Source::kPlain);
    line.Add<sim::ModbusSlave>(0x37).Set(0x0102, Hex("1234 ABCD"));
    // One lost and one damaged reply use up two attempts, and the third brings the data. Its nine
    // bytes come in five pieces, which the receiver has to join across the gaps.
    line.drop_replies = line.corrupt_replies = 1;
    line.piece_size = 2;
    line.piece_gap = 0.9;
    EXPECT_EQ(Read(0x37, 0x0102, 2), "1234ABCD");
    EXPECT_THAT(line.TakeSent(),
                testing::AllOf(SizeIs(3), Each(Spell(sim::WithCrc(Hex("37 03 0102 0002"))))));
}

TEST_F(RegisterLink, ReplyComesFromTheAskedSlave) {
    Connect(Source::kPlain);
    line.Add<sim::ModbusSlave>(5).Set(0, Hex("4455"));
    EXPECT_EQ(Read(5, 0, 1), "4455");
    EXPECT_EQ(MReadNoEncrypt(SourceHandle(), 5, 0, 1), Hex("4455"));

    // Length and CRC are right. Only the slave number, 1 instead of 5, can make both reads fail.
    const Bytes from_another_slave = sim::WithCrc(Hex("01 03 02 4455"));
    line.Script({from_another_slave, from_another_slave, from_another_slave, from_another_slave});
    EXPECT_EQ(Read(5, 0, 1), "");
    EXPECT_EQ(MReadNoEncrypt(SourceHandle(), 5, 0, 1), std::nullopt);
}

// Modbus has no transaction number: a late reply to an earlier request is known only by its head, the slave,
// the function and the echo of what a write asked. It is passed over, and the reply that follows it counts.
TEST_F(RegisterLink, LateReplyToAnotherRequestIsPassedOver) {
    Connect(Source::kPlain);
    const PortHandle port = SourceHandle();
    const auto read = [] { return Read(0x37, 0, 1) == "0008"; };
    const auto read_plain = [&] { return MReadNoEncrypt(port, 0x37, 0, 1) == Hex("0008"); };
    const auto write = [&] { return MWriteSingle(port, 0x37, 0x0101, 100); };
    const auto write_block = [&] { return MWriteMultiRetry_Plain(port, 0x37, 0x0101, Hex("00010002"), {1}); };
    // Each late frame is well formed but differs from the own one in something the request fixes:
    // slave, function, register or written value. 100 is 0064h, so an echo of 0063 belongs to
    // another write.
    const struct {
        const char* late;
        const char* own;
        std::function<bool()> call;
    } cases[] = {
        {"01 03 02 0007", "37 03 02 0008", read},
        {"01 03 02 0007", "37 03 02 0008", read_plain},
        {"37 04 02 0007", "37 03 02 0008", read},
        {"37 06 0100 0064", "37 06 0101 0064", write},
        {"37 06 0101 0063", "37 06 0101 0064", write},
        {"37 10 0100 0002", "37 10 0101 0002", write_block},
        {"37 06 0101 0002", "37 10 0101 0002", write_block},
    };
    for (const auto& [late, own, call] : cases) {
        // Both frames arrive as one reply, so the own frame has to be found behind the late one.
        // One sent request shows that passing over a frame costs no repeat.
        line.Script({sim::WithCrc(Hex(late)) + sim::WithCrc(Hex(own))});
        EXPECT_TRUE(call()) << late;
        EXPECT_THAT(line.TakeSent(), SizeIs(1)) << late;
    }
}

TEST_F(RegisterLink, PulseBoardIsHeardAtTheAddressTheHostGives) {
    Connect(Source::kPlain);
    sim::ModbusSlave& board = Com(kOwnCom).Add<sim::ModbusSlave>(3);
    board.Set(0x20, Hex("00000007"));
    qk_handle handle = 0;
    ASSERT_TRUE(Open485CommPort(&handle, "9600,N,8,1", kOwnCom));
    TextBuffer counts;
    EXPECT_TRUE(PulseBoard_Start(handle, 3, 2, 1000));
    EXPECT_TRUE(PulseBoard_Read(handle, 3, counts));
    // Numbers travel high byte first: 1000 leaves as 03 E8, and the four bytes at register 0020h
    // come back as one count, 7.
    EXPECT_THAT(board.TakeWrites(), ElementsAre("0010: 01 02 03 E8"));
    EXPECT_THAT(counts.Text(), testing::StartsWith("7,0,"));
    Close485CommPort(&handle);
}

TEST_F(RegisterLink, FailsInBoundedTime) {
    Connect(Source::kPlain);
    // 10000h does not fit the 16 bits of a Modbus register address, so no frame is sent.
    EXPECT_EQ(Read(0xB1, 0x10000, 1), "");
    EXPECT_THAT(line.TakeSent(), IsEmpty());

    line.drop_requests = 99;
    EXPECT_NEAR(Duration([] { EXPECT_EQ(Read(0xB1, 0, 1), ""); }), 3 * 1.0, 0.01);
    // Requests are still being dropped, so only noise is heard. It must not stretch the waits: the
    // read gives up within 2 s, sooner than the 3 s of silence.
    line.babble = Bytes(16, '\x55');
    EXPECT_LT(Duration([] { EXPECT_EQ(Read(0xB1, 0, 1), ""); }), 2);
}

TEST_F(RegisterLink, SilentLineIsAskedForItsSourceBeforeEveryRead) {
    EXPECT_NEAR(Duration([] { EXPECT_FALSE(EnterEncryptMode(0, kSourceCom)); }), 0.2 + 3 * 2.0, 0.01);
    line.TakeSent();
    line.Add<sim::ModbusSlave>(1);
    // The failed detection is not remembered: the read asks for the version three more times
    // before its own frame, and then succeeds without a source.
    EXPECT_EQ(Read(1, 0, 1), "0000");
    EXPECT_THAT(line.TakeSent(),
                ElementsAre(kVersionRequest, kVersionRequest, kVersionRequest, "01 03 00 00 00 01 84 0A"));
}

TEST_F(RegisterLink, DetectionReadsVersionAndFlags) {
    // The low byte of the version gives the current in tens: 14h is 20, so 200, and 0Ch is 12, so
    // 120. With the high bytes 06h, 03h and 0Fh the flags 0113h set neither per phase nor output
    // type; with 16h and 1Eh they set both. Flags of FFFFh count as none, not as all set.
    const struct {
        int version, flags;
        const char*
            expected;  // generation, current, envelope, harmonic version, per phase, output type, float
    } cases[] = {
        {0x0614, 0x0113, "6 200 0 0 0 0 0"}, {0x0314, 0x0113, "5 200 0 0 0 0 0"},
        {0x0F14, 0x0113, "5 200 1 1 0 0 0"}, {0x160C, 0x0113, "6 120 0 2 1 1 0"},
        {0x1E0C, 0x0113, "6 120 1 2 1 1 1"}, {0x160C, 0x0002, "6 120 0 1 1 0 0"},
        {0x160C, 0xFFFF, "6 120 0 0 0 0 0"}, {0x1E0C, 0xFFFF, "6 120 1 1 0 0 0"},
    };
    Source& source = Connect(Source::kPlain);
    for (const auto& [version, flags, expected] : cases) {
        Reload();
        source.registers = {{0, version}, {0x906, flags}};
        EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
        const SourceLinkState& link = SourceLink();
        std::ostringstream found;
        found << link.SourceProtocolVersion << ' ' << link.SourceIMax << ' ' << link.EncryptEnabled << ' '
              << link.HarmVersion << ' ' << link.HarmABC << ' ' << link.HarmOutputType << ' '
              << link.FloatReviseMode;
        EXPECT_EQ(found.str(), expected) << std::hex << version << ' ' << flags;
    }
    // A source that refuses the flags register is still detected, with harmonic version 0.
    source.registers[0] = Source::kWithFlags;
    source.refused = {0x906};
    EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
    EXPECT_EQ(SourceLink().HarmVersion, 0);
}

TEST_F(RegisterLink, OnlyTheSourcesFramesTravelInTheEnvelope) {
    Connect(Source::kEnveloped).Set(0x90, Hex("0A0B"));
    line.piece_size = 1;
    EXPECT_EQ(Read(0xB1, 0x90, 1), "0A0B");
    EXPECT_THAT(line.TakeSent(), ElementsAre(testing::StartsWith("FE FE FE FE FE B2 02 00 0D")));

    // Slave B2h shares its number with the byte that opens an envelope. Its frames must still
    // travel plain, so the slave asked decides, not that byte.
    line.Add<sim::ModbusSlave>(0xB2).Set(0x20, Hex("B2B2"));
    EXPECT_EQ(Read(0xB2, 0x20, 1), "B2B2");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Spell(sim::WithCrc(Hex("B2 03 0020 0001")))));
}

TEST_F(RegisterLink, WriteFetchesTheKeyOfARestartedSource) {
    const struct {
        std::function<bool()> write;
        const char* expected;
    } cases[] = {{[] { return Set_HMC_CT1(42, kSourceCom); }, "0080: 00 00 00 42"},
                 {[] { return SetHarmStandard(3, kSourceCom); }, "0238: 03 00"}};
    Source& source = Connect(Source::kEnveloped);
    // The key changes before each write, so the one the host holds is stale every time. The write
    // has to fetch the new key and still reach the source exactly once.
    for (const auto& [write, expected] : cases) {
        source.session_key += '+';  // it has restarted
        EXPECT_TRUE(write()) << expected;
        EXPECT_THAT(source.TakeWrites(), ElementsAre(expected));
    }
}

// Only the source's own silence on its own line says that it may have forgotten the key.
TEST_F(RegisterLink, OtherSlavesFailuresLeaveTheEnvelopeAlone) {
    Source& source = Connect(Source::kEnveloped);
    sim::Line& own_line = Com(kOwnCom);
    const PortHandle other_port = OpenCommPortIndex("9600,N,8,1", kOwnCom);
    // Port and slave together mark the source. The calls miss it by both, by the slave alone, and
    // by the port alone, where the slave number B1h is the same.
    const struct {
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"a silent pulse board", [&] { return MWriteMultiRetry(other_port, 3, 0x10, Hex("0102"), {3}); }},
        {"a silent meter on the source's line",
         [] { return MWriteSingle(SourceHandle(), 0x37, 0x0101, 100); }},
        {"a block to slave B1h on another line",
         [&] { return MWriteMultiRetry(other_port, 0xB1, 0x10, Hex("0102"), {2}); }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_FALSE(call()) << what;
        EXPECT_TRUE(SourceLink().EncryptEnabled) << what;
        EXPECT_THAT(own_line.TakeSent(), Each(Not(HasSubstr("B1 03 00 00 00 01")))) << what;
        EXPECT_THAT(line.TakeSent(), Each(Not(HasSubstr("B1 03 00 00 00 01")))) << what;
    }
    // A single frame, already in its envelope, shows that the key from Connect is still in use.
    EXPECT_TRUE(Set_HMC_CT1(42, kSourceCom));
    EXPECT_THAT(line.TakeSent(), ElementsAre(testing::StartsWith("FE FE FE FE FE B2 02")));
    EXPECT_THAT(source.TakeWrites(), ElementsAre("0080: 00 00 00 42"));
}

// A meter read may assume a generation, but the source is still asked before it is first talked to.
TEST_F(RegisterLink, GenerationAssumedForAMeterIsNoAnswerOfTheSource) {
    Configure("System", "EnvelopeDefaultKey", Source::kFirmwareKey);
    Source& source = line.Add<Source>(Source::kEnveloped, 0x0102);
    Com(kMeterCom);
    const struct {
        const char* model;
        int port;
        Export* read;
    } cases[] = {{"VD-6222B", kMeterCom, StdMeter_Read_Direct}, {"YT194U", kSourceCom, StdMeter_Read}};
    for (const auto& [model, port, read] : cases) {
        Reload();
        TextBuffer list{""};
        EXPECT_TRUE(read(list, model, static_cast<std::uint8_t>(port))) << model;
        EXPECT_TRUE(OpenSourcePort(kSourceCom));
        // What the meter read and the opening of the port sent is dropped, so the first frame left
        // is the first of the write. It must be the version request, whatever generation the read
        // assumed.
        line.TakeSent();
        EXPECT_TRUE(Set_HMC_CT1(42, kSourceCom)) << model;
        const std::vector<std::string> sent = line.TakeSent();
        ASSERT_THAT(sent, Not(IsEmpty())) << model;
        EXPECT_EQ(sent.front(), kVersionRequest) << model;
        EXPECT_THAT(sent.back(), testing::StartsWith("FE FE FE FE FE B2 02")) << model;
        EXPECT_THAT(source.TakeWrites(), ElementsAre("0080: 00 00 00 42")) << model;
        EXPECT_EQ(SourceLink().SourceIMax, 120) << model;
        EXPECT_TRUE(SourceLink().HarmABC) << model;
    }
}

TEST_F(RegisterLink, KeyExchangeFails) {
    Source& source = Connect(Source::kEnveloped);
    source.session_key = "";
    EXPECT_FALSE(EnterEncryptMode(0, kSourceCom));
    EXPECT_FALSE(SourceLink().EncryptEnabled);

    // With a wrong key, six more frames follow the version request in vain. The call fails, yet
    // EncryptEnabled stays set, as the version calls for an envelope.
    Configure("System", "EnvelopeDefaultKey", "nope0000");
    line.TakeSent();
    EXPECT_FALSE(EnterEncryptMode(0, kSourceCom));
    EXPECT_THAT(line.TakeSent(), SizeIs(1 + 6));
    EXPECT_TRUE(SourceLink().EncryptEnabled);

    Configure("System", "EnvelopeDefaultKey", "");
    StartLog();
    EXPECT_FALSE(EnterEncryptMode(0, kSourceCom));
    EXPECT_THAT(line.TakeSent(), ElementsAre(kVersionRequest));
    EXPECT_THAT(TakeLog(), Contains(HasSubstr("EnvelopeDefaultKey")));
}

TEST_F(RegisterLink, LogHoldsNoCipherAndNoKey) {
    StartLog(4);
    const Source& source = Connect(Source::kEnveloped);
    line.truncate_replies = line.corrupt_replies = 1;
    Set_HMC_CT1(1, kSourceCom);
    line.reply_delay = 1.5;  // Late envelopes land in the plain receives of the renegotiation.
    Set_HMC_CT1(1, kSourceCom);
    line.reply_delay = 0;
    Delay(2);
    EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
    // The version reply stands between two broken pieces of envelopes, each eight bytes long. The
    // log may give their length but not their bytes, since even a piece holds cipher.
    const Bytes tail_of_late_envelope = Hex("5A 11 22 33 44 55 66 77");
    line.Script({tail_of_late_envelope, sim::WithCrc(Hex("B1 03 02 1E0C")), Hex("FE B2 01 00 20 5A 11 22")});
    EnterEncryptMode(0, kSourceCom);

    const std::vector<std::string> log = TakeLog();
    EXPECT_THAT(log, Contains(ContainsRegex("sendcmdEncrypt.*=24 bytes")));
    EXPECT_THAT(log, Contains("HexStrRecvQZ_BAD=8 bytes:RECV_BAD"));
    // The session key is looked for as text and as hex, because a dump of frames would show it as
    // hex.
    for (const std::string& secret :
         std::vector<std::string>{"B20100", "B20200", "5A1122", source.session_key, ToHex(source.session_key),
                                  Source::kFirmwareKey}) {
        EXPECT_THAT(log, Each(Not(HasSubstr(secret))));
    }
}

TEST_F(RegisterLink, WithdrawnWriteIsNotRepeated) {
    Source& source = Connect(Source::kPlain);
    bool stopped = false;
    // The first write reaches the source and only its reply is lost. After a wait of 1.0 s the
    // pause runs until 1.3 s, so the stop at 1.1 s falls into it and no second attempt is sent.
    // The result is false although the source took the write.
    line.drop_replies = 1;
    Post(1.1, [&] { stopped = true; });
    EXPECT_FALSE(
        MWriteMultiRetry(SourceHandle(), 0xB1, 0x56, Hex("0102"), {3, 0.3}, [&] { return stopped; }));
    EXPECT_THAT(source.TakeWrites(), SizeIs(1));
}

TEST_F(RegisterLink, CoilBroadcastIsRepeatedAndFalse) {
    Connect(Source::kPlain);
    // Slave 0 is the Modbus broadcast address, which no slave answers. There is no wait for a
    // reply, just the pause after each frame, 2 * 0.25 = 0.5 s, and nothing confirms the write,
    // hence false.
    EXPECT_DOUBLE_EQ(Duration([] {
                         EXPECT_FALSE(MWriteCoilRetry(SourceHandle(), 0, 7, true, {2, 0.25}));
                     }),
                     0.5);
    const std::string frame = Spell(sim::WithCrc(Hex("00 05 0007 FF00")));
    EXPECT_THAT(line.TakeSent(), ElementsAre(frame, frame));
}

}  // namespace
}  // namespace qkcom
