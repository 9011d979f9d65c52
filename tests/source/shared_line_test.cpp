// A bench whose source and error-unit bus share one line, each at its own settings: the source at 9600
// baud without parity, the bus and its run lamp at 19200 with even parity. A frame at the other's settings
// reaches neither.
#include "tests/sim/instruments/bus.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using platform::Parity;
using sim::LineSettings;
using testing::AllOf;

constexpr char kLampCommand[] = "01 41 07 33";
constexpr LineSettings kSourceLine{9600};
constexpr LineSettings kBusLine{19200, Parity::Even};

class SharedLine : public OutputTest {
protected:
    SharedLine() {
        Wire();
        model = "QK8622B,4";
        source->listens_at = kSourceLine;
        lamp = &Com(kSourceCom).Add<sim::Bus>();
        lamp->listens_at = kBusLine;
        ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,E,8,1;");
    }

    // The settings of each lamp frame since the last call.
    std::vector<LineSettings> TakeLampFrames() {
        std::vector<LineSettings> frames;
        const sim::Line& line = Com(kSourceCom);
        for (; taken_ < line.writes.size(); ++taken_) {
            const sim::Transmission& write = line.writes[taken_];
            if (Spell(write.bytes).find(kLampCommand) != std::string::npos) frames.push_back(write.settings);
        }
        return frames;
    }

    // The states that the lamp has heard since the last call.
    std::vector<std::string> TakeLampHeard() {
        std::vector<std::string> states;
        for (const sim::BusCommand& command : std::exchange(lamp->heard, {})) {
            if (command.command == 0x33) states.push_back(command.data);
        }
        return states;
    }

    sim::Bus* lamp = nullptr;

private:
    std::size_t taken_ = 0;
};

// The lamp is told at the bus's settings, whoever used the line last, and the source goes on at its own. The
// units have no port of their own yet, so the lamp hangs on the source's.
TEST_F(SharedLine, TheLampIsToldAtTheBussSettings) {
    ASSERT_TRUE(Adjust());
    EXPECT_THAT(TakeLampHeard(), ElementsAre("2"));
    EXPECT_EQ(GetAlarmLedState(), 2);

    TextBuffer identification;
    EXPECT_FALSE(Read_SerialNumber(identification, 0, kSourceCom));
    ASSERT_TRUE(Power_Off(kSourceCom));
    EXPECT_THAT(TakeLampHeard(), ElementsAre("1"));
    EXPECT_TRUE(IsOff());

    ASSERT_TRUE(Adjust(230));
    EXPECT_THAT(TakeLampHeard(), ElementsAre("2"));
    EXPECT_THAT(TakeLampFrames(), AllOf(SizeIs(3), Each(kBusLine)));
}

// These hosts open the source's port with the units' settings, and so did its frames go out.
TEST_F(SharedLine, ThePortNameSourceExportsTalkAtTheSourcesSettings) {
    constexpr int kOk = -1;
    ASSERT_TRUE(Adjust());
    source->writes.clear();
    EXPECT_EQ(AdjustMove_Fun("COM3", 0, "3", "4", "1", "2"), kOk);
    EXPECT_THAT(source->TakeWrites(), ElementsAre("0056: 01 02 03 04"));
    Source_Pause_gSub("COM3");
    EXPECT_THAT(source->set_point.u, Each(220));
    EXPECT_THAT(source->set_point.i, Each(0));
}

}  // namespace
}  // namespace qkcom
