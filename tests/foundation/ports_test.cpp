// The port table, the host's own handles, and sending and receiving on a line.
#include "foundation/serial/port_registry.h"
#include "foundation/serial/receive.h"
#include "foundation/text/text.h"
#include "tests/sim/instruments/bus.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using platform::LineSettings;
using platform::Parity;
using platform::StopBits;

// The tests talk to a simulated line, whose counters and flags show what the library did to the
// port, and measure pauses with Duration.
class PortsTest : public BenchTest {
protected:
    // Number and handle start at -1, so a 0 in the text was written by the getter. Even when it
    // returns false it fills in 0, 0 and the settings.
    static std::string Info(decltype(GetSourceComInfo) get) {
        int32_t number = -1, handle = -1;
        TextBuffer settings;
        const bool known = get(&number, &handle, settings);
        return Cat(known, ' ', number, ' ', handle, ' ', settings.Text());
    }

    static PortHandle Open() { return OpenCommPortIndex("9600,N,8,1", kSourceCom); }

    sim::Line& line = Com(kSourceCom);
};

TEST_F(PortsTest, SettingsTexts) {
    // Letters count in either case. An unknown parity such as X gives Even, and a missing or
    // unknown stop-bit field gives One.
    const std::pair<const char*, LineSettings> cases[] = {
        {"57600,n,8,1", {57600, Parity::None, 8, StopBits::One}},
        {"300,X,7", {300, Parity::Even, 7, StopBits::One}},
        {"1200,o,8,1.5", {1200, Parity::Odd, 8, StopBits::OneAndAHalf}},
        {"2400,M,8,2", {2400, Parity::Mark, 8, StopBits::Two}},
        {"4800,s,8,3", {4800, Parity::Space, 8, StopBits::One}},
    };
    for (const auto& [text, settings] : cases) {
        EXPECT_TRUE(SetSerialPort(kSourceCom, text));
        EXPECT_EQ(line.settings, settings) << text;
    }
    // A rate that is no number fails and also closes the port that the cases above had opened.
    EXPECT_FALSE(SetSerialPort(kSourceCom, "abc,N,8,1"));
    EXPECT_FALSE(line.is_open);
}

TEST_F(PortsTest, PortIsOpenedOnceAndPausesOnlyForAChange) {
    // A first open costs 0.2 s, the same settings again cost nothing, and changed settings cost
    // 0.1 s on the port that is already open.
    EXPECT_DOUBLE_EQ(Duration(Open), 0.2);
    EXPECT_DOUBLE_EQ(Duration(Open), 0);
    EXPECT_DOUBLE_EQ(Duration([] { SetSerialPort(kSourceCom, "57600,n,8,1"); }), 0.1);
    EXPECT_EQ(line.times_opened, 1);
    // OpenComm refuses a port that is open already, unlike the calls above, which reuse it.
    EXPECT_FALSE(OpenComm(kSourceCom, "9600,N,8,1"));

    Dll_Port_Close();
    EXPECT_FALSE(line.is_open);
    // Blank settings are enough for a port with an entry, which still holds 57600. A port never
    // configured fails on them, as COM7 does in the next test.
    EXPECT_TRUE(SetSerialPort(kSourceCom, "")) << "a closed entry remembers its settings";
    EXPECT_EQ(line.settings.baud, 57600);
}

TEST_F(PortsTest, FailuresAreNamed) {
    EXPECT_EQ(SetSerialPort(7, "").ErrMsg, "COM7:portsetting is blank");
    EXPECT_EQ(SetSerialPort(8, "9600,N,8,1").ErrMsg, "OpenCommPort failed：portNo=8");
    // Ports that could not be opened use up the table as well: COM7, COM8 and these 98 make 100
    // numbers, and the next new one is refused.
    for (int number = 101; number <= 198; ++number) SetSerialPort(number, "9600,N,8,1");
    EXPECT_EQ(SetSerialPort(kSourceCom, "9600,N,8,1").ErrMsg, "resource is limit to 1000 ports ");
}

TEST_F(PortsTest, RefusedBaudRateClosesThePortForEveryone) {
    const PortHandle first = Open();
    line.refuses_settings = true;
    // The line refuses settings by now, yet this succeeds because the rate is already 9600 and
    // nothing has to change.
    EXPECT_TRUE(SetBaudRate(first, 9600));
    // A handle built anew from the same value closes the port, and the first one is dead with it.
    // Only a new Open brings the port back, hence two openings.
    EXPECT_FALSE(SetBaudRate(PortHandle{first.Value()}, 4800));
    EXPECT_FALSE(HexSend(first, "01"));
    line.refuses_settings = false;
    EXPECT_TRUE(HexSend(Open(), "01"));
    EXPECT_EQ(line.times_opened, 2);
}

TEST_F(PortsTest, NestedCallsMayUseOrCloseThePortOfAWaitingOne) {
    sim::Source& source = line.Add<sim::Source>();
    Post(0.05, [] { EXPECT_TRUE(Set_HMC_CT1(1, kSourceCom)); });  // in the pause after opening
    EXPECT_TRUE(Set_HMC_CT1(2, kSourceCom));
    // Both commands went out, so the nested call neither broke the outer one nor was lost in its
    // opening pause.
    EXPECT_THAT(source.TakeWrites(), SizeIs(2));

    // The dropped request keeps the outer call waiting for an answer at 0.5 s, when the port is
    // closed under it. That call must fail, and the next one opens the port again.
    line.drop_requests = 1;
    Post(0.5, Dll_Port_Close);
    EXPECT_FALSE(Set_HMC_CT1(3, kSourceCom));
    EXPECT_TRUE(Set_HMC_CT1(4, kSourceCom));
}

TEST_F(PortsTest, HostHandsInItsOwnPort) {
    line.Add<sim::Source>();
    const qk_handle handle = platform::OpenPort(kSourceCom);
    // Settings without parity, data bits and stop bits are refused, and the slot stays empty with
    // the default settings.
    EXPECT_FALSE(SetSourceComInfo(handle, "9600", kSourceCom));
    EXPECT_EQ(Info(GetSourceComInfo), "False 0 0 9600,N,8,1");

    EXPECT_TRUE(SetSourceComInfo(handle, "4800,N,8,1", kSourceCom));
    // One handle may serve two devices, and each slot keeps its own settings text. The standard
    // meter's slot is not touched.
    EXPECT_TRUE(SetErrUnitComInfo(handle, "2400,N,8,1", kSourceCom));
    EXPECT_EQ(Info(GetSourceComInfo), Cat("True 3 ", handle, " 4800,N,8,1"));
    EXPECT_EQ(Info(GetErrUnitComInfo), Cat("True 3 ", handle, " 2400,N,8,1"));
    EXPECT_EQ(Info(GetStdmeterComInfo), "False 0 0 9600,N,8,1");
    EXPECT_TRUE(Set_HMC_CT1(1, kSourceCom));
    // The one opening is the host's own, so the command ran on the handle handed in.
    EXPECT_EQ(line.times_opened, 1);

    Dll_Port_Close();  // once, though two entries hold it
    EXPECT_FALSE(line.is_open);
    EXPECT_EQ(GetComHandle(), 0);
}

// A port that the library opened and the host then replaced would stay locked until unload: no entry would
// reach it any more.
TEST_F(PortsTest, ReplacedPortOfTheLibrarysIsClosed) {
    // Pairs a command that makes the library open its port with the export that then puts the
    // host's handle in the same place.
    struct Slot {
        std::function<void()> open;
        std::function<bool(qk_handle)> hand_in;
    };
    // SetComHandle has no result to check, so the last entry returns true through the comma
    // operator.
    const Slot slots[] = {
        {[] { Set_HMC_CT1(1, kSourceCom); },
         [](qk_handle handle) { return SetSourceComInfo(handle, "9600,N,8,1", kMeterCom); }},
        {[] { Set_StdMeter_Channel("VG6422", 1, 2, 3, 4, kSourceCom); },
         [](qk_handle handle) { return SetStdMeterComInfo(handle, "9600,N,8,1", kMeterCom); }},
        {[] { Error_Start(1, 1200, 10, kSourceCom); },
         [](qk_handle handle) { return SetErrUnitComInfo(handle, "9600,N,8,1", kMeterCom); }},
        {[] { Set_HMC_CT1(1, kSourceCom); }, [](qk_handle handle) { return (SetComHandle(handle), true); }},
    };
    line.Add<sim::Source>();
    const sim::Line& hosts = Com(kMeterCom);
    for (const Slot& slot : slots) {
        SCOPED_TRACE(&slot - slots);
        slot.open();
        ASSERT_TRUE(line.is_open);
        // Opened anew for each slot, because Dll_Port_Close at the end of the round closes the
        // host's port too.
        const qk_handle host = platform::OpenPort(kMeterCom);
        EXPECT_TRUE(slot.hand_in(host));
        EXPECT_FALSE(line.is_open);
        // The same handle a second time replaces nothing, so it must not be closed as a port left
        // behind.
        EXPECT_TRUE(slot.hand_in(host));
        EXPECT_TRUE(hosts.is_open) << "the host's own stays open";
        Dll_Port_Close();
    }
    EXPECT_TRUE(Set_HMC_CT1(1, kSourceCom)) << "and the library can open it again";
    // Zero means that no handle was used or closed after its port had been closed.
    EXPECT_EQ(sim::StaleHandleUses(), 0);
}

TEST_F(PortsTest, ReplacedPortThatAnotherDeviceUsesStaysOpen) {
    line.Add<sim::Source>();
    EXPECT_TRUE(Set_HMC_CT1(1, kSourceCom));
    // Puts the library's own handle in the error units' slot as well. When the source then moves
    // to another port, this slot still holds the line, so it stays open until Dll_Port_Close.
    EXPECT_TRUE(SetErrUnitComInfo(GetComHandle(), "9600,N,8,1", kSourceCom));
    Com(kMeterCom);
    EXPECT_TRUE(SetSourceComInfo(platform::OpenPort(kMeterCom), "9600,N,8,1", kMeterCom));
    EXPECT_TRUE(line.is_open);

    Dll_Port_Close();
    EXPECT_FALSE(line.is_open);
    EXPECT_FALSE(Com(kMeterCom).is_open);
    EXPECT_EQ(sim::StaleHandleUses(), 0) << "each closed once";
}

// An entry whose port is closed is still its device's: the host's port for another device does not move it.
TEST_F(PortsTest, HostsPortGoesToItsOwnSlotOnly) {
    line.Add<sim::Source>();
    EXPECT_TRUE(Set_HMC_CT1(1, kSourceCom));
    // The new rate of 19200 has to be set on the open port. The line refuses it, which closes the
    // port but keeps the source's entry.
    line.refuses_settings = true;
    ConfigDevicePortInfo("source=19200,N,8,1;");
    Set_HMC_CT1(1, kSourceCom);
    ASSERT_FALSE(line.is_open) << "closed, and still the source's";

    Com(kBusCom);
    const qk_handle host = platform::OpenPort(kBusCom);
    EXPECT_TRUE(SetErrUnitComInfo(host, "9600,N,8,1", kBusCom));
    // The source keeps port number 3 with a handle of 0, and the host's port appears in the error
    // units' slot alone.
    EXPECT_EQ(Info(GetSourceComInfo), "True 3 0 19200,N,8,1");
    EXPECT_EQ(Info(GetErrUnitComInfo), Cat("True 5 ", host, " 9600,N,8,1"));
}

TEST_F(PortsTest, BareHandleServesThePortNumberThatIsUsedNext) {
    line.Add<sim::Source>();
    // A bare handle comes without a port number, so it goes to whichever number the next command
    // names. That number has no port of its own here, so success means that the handle was used.
    SetComHandle(platform::OpenPort(kSourceCom));
    EXPECT_TRUE(Set_HMC_CT1(1, kMissingCom));
}

TEST_F(PortsTest, DeviceClassLeftOutOfTheConfigurationCannotOpen) {
    line.Add<sim::Source>();
    // A new configuration replaces the whole list, so a class it does not name has no settings
    // left to open with.
    ConfigDevicePortInfo("ports:errunit=9600,N,8,1;");
    EXPECT_FALSE(EnterEncryptMode(0, kSourceCom));
    ConfigDevicePortInfo("ports:source=19200,E,8,1;");
    EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
    EXPECT_EQ(line.settings.baud, 19200);
}

TEST_F(PortsTest, Sending) {
    const PortHandle port = Open();
    // Given a pause, the bytes go out one by one, 10 ms for each: 0A and FF take 0.02 s. The odd
    // digit at the end is dropped.
    EXPECT_DOUBLE_EQ(Duration([&] { EXPECT_TRUE(HexSend(port, "0aFF1", 10)); }), 0.02);
    EXPECT_FALSE(HexSend(port, "01 2"));
    // One byte over the limit of 4096. Like the text with a space in it, this is refused whole, as
    // the two writes below show.
    EXPECT_FALSE(HexSend(port, std::string(2 * 4097, '0')));
    EXPECT_THAT(line.TakeSent(), ElementsAre("0A", "FF"));

    // A device that never stops talking must not hold up a send.
    line.babble = "x";
    EXPECT_TRUE(OutPutComm(port, "A"));
    line.unplugged = true;
    EXPECT_FALSE(OutPutComm(port, "A"));
    EXPECT_FALSE(HexSendLogged(port, "01"));
}

TEST_F(PortsTest, ReceiveEndsWithTheFrameWithSilenceOrAtItsBound) {
    const PortHandle port = Open();
    const auto receive = [&](FrameRule rule) { return HexStrRecvQZ(port, 0.5, rule); };
    // This ends in 0000 as the rule asks, and still the answer is the bare error mark.
    line.Say(Hex("AA7505A1FF0000"));
    EXPECT_EQ(receive(FrameRule::EndsIn0000), "RECV_BAD");

    line.piece_size = 1;
    // The gaps of 0.45 s add up to more than the 0.5 s allowed, so the limit is on silence and
    // each piece starts it again.
    line.piece_gap = 0.45;
    line.Say("ab;");
    EXPECT_EQ(receive(FrameRule::EndsInSemicolon), "61623B");
    line.Say("ab");
    // What arrived before the silence is kept in front of the mark. With nothing received, the
    // mark stands alone.
    EXPECT_EQ(receive(FrameRule::EndsInSemicolon), "6162:RECV_BAD");
    EXPECT_NEAR(Duration([&] { EXPECT_EQ(receive(FrameRule::EndsInSemicolon), "RECV_BAD"); }), 0.5, 0.002);

    line.babble = Bytes(100, '\x11');
    // The line never falls silent, so the bound ends the wait: 4096 bytes, spelled as 8192 digits.
    EXPECT_EQ(receive(FrameRule::EndsInSemicolon), std::string(2 * 4096, '1') + ":RECV_BAD");
    EXPECT_EQ(RecvModbusFrame(port, false), "RECV_BAD");
}

TEST_F(PortsTest, StreamIsCutIntoFrames) {
    const PortHandle port = Open();
    // Pieces of 4 bytes do not match the frames: the second one, F0 F0 A3 01, ends one frame and
    // begins the next.
    line.piece_size = 4;
    line.Say(Hex("55 A30102F0F0 A30102F1F1"));
    const Segments two = HexStrRecvQZ_multiSegment(port, 0.5, FrameRule::A301, 2);
    // The leading 55 stays with the first frame, and a comma closes each.
    EXPECT_EQ(Cat(two.count, ' ', two.text), "2 55A30102F0F0,A30102F1F1,");

    line.Say(Hex("A30102F0F0 A3"));
    const Segments with_tail = HexStrRecvQZ_multiSegment(port, 0.5, FrameRule::A301, 1);
    // The stray A3 comes in the same piece as the frame's last byte. The frame is counted, but the
    // text carries the error mark.
    EXPECT_EQ(Cat(with_tail.count, ' ', with_tail.text), "1 A30102F0F0A3:RECV_BAD");

    line.Say(Hex("FE FE F9 01 02 17"));
    // Everything up to and including F9 is taken off.
    EXPECT_EQ(RecvModbusFrame(port, true), "010217");
}

TEST_F(PortsTest, DetectionProbesAllPortsAtOnce) {
    line.Add<sim::Source>();
    Com(kBusCom).Add<sim::Bus>();
    // This port exists but has nothing on it that answers.
    Com(6);
    Com(7).is_open = true;  // in another program
    SetDebugMode(1);
    TextBuffer found, other;
    // The bound is one silent port's run, 0.2 + 2 + 1.5 + 0.2 = 3.9 s. Probed one after another,
    // the ports would take longer.
    EXPECT_NEAR(Duration([&] { EXPECT_TRUE(DetectDeviceInfo(found, other)); }), 0.2 + 2 + 3 * 0.5 + 0.2,
                0.02);
    EXPECT_EQ(found.Text(), "port,portno=3,porttype=0;port,portno=5,porttype=2;");
    EXPECT_EQ(other.Text(), "");
    // The source answers the first request, so its port is asked nothing more. The error units'
    // request is the last one tried on a port.
    EXPECT_THAT(line.TakeSent(), SizeIs(1));
    EXPECT_EQ(Com(kBusCom).TakeSent().back(), "FE FE FE FE 01 42 06 0C 0C 17");
    // Each port has a log file of its own, so probes running side by side do not mix their lines.
    EXPECT_THAT(FileText("DebugLog/20241105_14port6.ini"), HasSubstr("readErrUnit=failed"));
    EXPECT_THAT(FileText("DebugLog/20241105_14port7.ini"),
                HasSubstr("SetSerialPortError=OpenCommPort failed"));
}

}  // namespace
}  // namespace qkcom
