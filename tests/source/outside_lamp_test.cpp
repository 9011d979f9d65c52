// The run lamp as a bench shows it: at the error units' own settings on a line that it shares with the
// source, and on before any output of either edition rises, as a host that polls it from its message
// handler sees.
#include "tests/sim/instruments/bus.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using platform::LineSettings;
using platform::Parity;
using platform::StopBits;

// Board 41h, which drives the lamp, and every unit behind it: all acknowledge.
class LampBus : public sim::Bus {
public:
    std::string states;  // the data of each lamp frame heard, "2" for on

protected:
    sim::Bytes Execute(const sim::BusCommand& command) override {
        if (command.address == 0x41 && command.command == 0x33) states += command.data;
        return sim::kAck;
    }
};

class Lamp : public OutputTest {
protected:
    // The source, the lamp and the units on one line, each at its own settings; the meter on its own.
    void ShareLine(const std::string& bus_settings, const LineSettings& bus_listens) {
        Wire();
        model = "QK8622B,4,3";
        ASSERT_TRUE(ConfigDevicePortInfo(
            ("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=" + bus_settings + ";").c_str()));
        source->listens_at = LineSettings{};
        lamp = &Com(kSourceCom).Add<LampBus>();
        lamp->listens_at = bus_listens;
    }

    char LastLampState() const { return lamp->states.empty() ? '-' : lamp->states.back(); }

    LampBus* lamp = nullptr;
};

struct BusSettings {
    const char* text;
    LineSettings line;
};

// Source 9600 N 8 1 beside units at other rates, parities and sizes; each frame must reach its own device.
TEST_F(Lamp, OnASharedLineEveryFrameGoesOutAtItsOwnDevicesSettings) {
    const BusSettings cases[] = {
        {"19200,N,8,1", {19200, Parity::None, 8, StopBits::One}},
        {"19200,E,8,1", {19200, Parity::Even, 8, StopBits::One}},
        {"9600,O,7,2", {9600, Parity::Odd, 7, StopBits::Two}},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        ShareLine(text, line);
        Set_NoRevise(1);
        EXPECT_TRUE(Adjust());
        EXPECT_EQ(LastLampState(), '2');
        EXPECT_EQ(GetAlarmLedState(), 2);
        Set_NoRevise(0);

        // A clock test and a sign-on leave the line at their own settings; the lamp and the units still
        // hear theirs.
        Clock_Test_Start(1, 10, kSourceCom);
        EXPECT_TRUE(Power_Off(kSourceCom));
        EXPECT_EQ(LastLampState(), '1');
        const char* answer = nullptr;
        EXPECT_EQ(ErrorCircles_gFun("COM3", 1, 10, 1000, 0, &answer, 0), -1);

        TextBuffer identification;
        EXPECT_FALSE(Read_SerialNumber(identification, 0, kSourceCom));
        EXPECT_TRUE(Adjust());
        EXPECT_EQ(LastLampState(), '2');
        EXPECT_EQ(GetAlarmLedState(), 2);
        EXPECT_EQ(FileText("ParaState.ini"), "[BenchPara]\r\nRunstate=2\r\n");

        EXPECT_FALSE(Read_SerialNumber(identification, 0, kSourceCom));
        EXPECT_EQ(ErrorCircles_gFun("COM3", 1, 10, 1000, 0, &answer, 0), -1);
        EXPECT_STREQ(answer, "6");
        Clock_Test_Start(1, 10, kSourceCom);
        EXPECT_TRUE(TransferStdMeter(0, kSourceCom));
        EXPECT_TRUE(Power_Off(kSourceCom));
        EXPECT_EQ(LastLampState(), '1');
        EXPECT_EQ(GetAlarmLedState(), 1);
        for (const sim::Transmission& write : Com(kSourceCom).writes) {
            if (write.bytes.find(Hex("41 07 33")) != std::string::npos) {
                EXPECT_EQ(write.settings, line);
            }
        }
    }
}

// A host display polls the lamp every 0.25 s from inside the call's waits: whenever the terminals are live,
// the lamp and its mirror say so.
TEST_F(Lamp, IsOnWheneverAnOutputOfEitherEditionIsLive) {
    const struct {
        const char* name;
        std::function<bool()> call;
        std::function<void()> before = [] {};
    } outputs[] = {
        {"Adjust_UI_New", [this] { return AdjustNew(100, 1); }},
        {"Adjust_UI2_New",
         [this] {
             return Adjust_UI2_New(1, 100, 1, 50, 0, 0, 100, 100, 100, 100, 100, 100, "H", "1.0",
                                   model.c_str(), kSourceCom);
         }},
        {"Adjust_CUST_New",
         [this] {
             return Adjust_CUST_New(1, 50, 100, 100, 100, 1, 1, 1, 120, 240, 0, 0, 0, model.c_str(),
                                    kSourceCom);
         }},
        {"Adjust_UI corrected", [this] { return Adjust(); }},
        {"Adjust_UI without correction", [this] { return Adjust(); }, [] { Set_NoRevise(1); }},
        {"Adjust_UI with tables", [this] { return Adjust(); }, [] { RevisebySoftware(1); }},
        {"Adjust_UI harmonics", [this] { return Adjust(); }, [] { SetHarmValue2019(0, 3, 5, 0); }},
        {"synthesised wave", [this] { return AdjustNew(); }, [] { SetHarmValue("U", 3, 5, 0); }},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        ShareLine("9600,N,8,1", {});
        output.before();
        EXPECT_TRUE(Power_Off(kSourceCom));
        ASSERT_EQ(GetAlarmLedState(), 1);
        int dark_polls = 0;
        int polls = 0;
        bool polling = true;
        std::function<void()> poll = [&] {
            if (!polling) return;
            const sim::Quantities now = source->Output();
            const bool live = now.u != std::array<double, 3>{} || now.i != std::array<double, 3>{};
            ++polls;
            if (live && (GetAlarmLedState() < 2 || LastLampState() < '2' ||
                         FileText("ParaState.ini").find("Runstate=1") != std::string::npos)) {
                ++dark_polls;
            }
            Post(0.25, poll);
        };
        Post(0, poll);
        output.call();
        polling = false;
        EXPECT_GT(polls, 4);
        EXPECT_EQ(dark_polls, 0);
        EXPECT_EQ(GetAlarmLedState(), 2);
        EXPECT_EQ(LastLampState(), '2');
        if (std::string{output.name}.ends_with("_New")) {
            EXPECT_TRUE(Adjust_Revise_New());
            EXPECT_EQ(GetAlarmLedState(), 2);
        }
        Set_NoRevise(0);
        RevisebySoftware(0);
    }
}

// A Power_Pause or Power_Off that the host calls at some moment inside an output: once the call is over, the
// lamp tells what stands at the terminals.
TEST_F(Lamp, AfterANestedPauseOrSwitchOffTellsWhatStands) {
    ShareLine("9600,N,8,1", {});
    const double whole = Duration([this] { Adjust(); });
    for (const double share : {0.0, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9}) {
        for (const bool pause : {true, false}) {
            SCOPED_TRACE(std::to_string(share) + (pause ? " pause" : " off"));
            ShareLine("9600,N,8,1", {});
            EXPECT_TRUE(Power_Off(kSourceCom));
            bool ran = false;
            Post(share * whole, [&ran, pause] {
                ran = true;
                pause ? Power_Pause(kSourceCom) : Power_Off(kSourceCom);
            });
            Adjust();
            ASSERT_TRUE(ran);
            const sim::Quantities now = source->Output();
            const bool live = now.u != std::array<double, 3>{} || now.i != std::array<double, 3>{};
            EXPECT_EQ(live, pause);
            EXPECT_EQ(GetAlarmLedState(), live ? 2 : 1);
            EXPECT_EQ(LastLampState(), live ? '2' : '1');
        }
    }
}

// A sign-on that the host runs while the line settles at the lamp's settings leaves the line at its own: the
// lamp's frame that follows must still go out at the lamp's.
TEST_F(Lamp, HearsItsFrameAfterASignOnInItsSettlingPause) {
    const LineSettings bus{19200, Parity::Even, 8, StopBits::One};
    for (const double at : {0.05, 0.15, 0.2, 0.25}) {
        SCOPED_TRACE(at);
        ShareLine("19200,E,8,1", bus);
        Set_NoRevise(1);
        ASSERT_TRUE(Adjust());
        ASSERT_EQ(LastLampState(), '2');
        EXPECT_TRUE(TransferStdMeter(0, kSourceCom));
        bool ran = false;
        Post(at, [&ran] {
            ran = true;
            TextBuffer identification;
            Read_SerialNumber(identification, 0, kSourceCom);
        });
        EXPECT_TRUE(Power_Off(kSourceCom));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(IsOff());
        EXPECT_EQ(LastLampState(), '1');
        EXPECT_EQ(GetAlarmLedState(), 1);
        Set_NoRevise(0);
    }
}

}  // namespace
}  // namespace qkcom
