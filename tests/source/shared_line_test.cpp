// A bench whose source and error-unit bus share one line, each at its own settings: the source at 9600
// baud, the bus and its run lamp at 19200. A frame at the other's settings reaches neither.
#include "tests/sim/instruments/bus.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::LineSettings;
using testing::AllOf;

constexpr char kLampCommand[] = "01 41 07 33";

class SharedLine : public OutputTest {
protected:
    SharedLine() { WireSharedLine(); }

    // The model text may open the units' port on the source's too.
    void WireSharedLine(const std::string& meter_model = "QK8622B,4") {
        Wire();
        model = meter_model;
        taken_ = 0;
        source->listens_at = LineSettings{9600};
        lamp = &Com(kSourceCom).Add<sim::Bus>();
        lamp->listens_at = LineSettings{19200};
        ConfigDevicePortInfo("source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=19200,N,8,1;");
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

// The lamp is told at the bus's settings, whoever used the line last, and the source goes on at its own.
TEST_F(SharedLine, TheLampIsToldAtTheBussSettings) {
    for (const char* meter_model : {"QK8622B,4", "QK8622B,4,3"}) {
        SCOPED_TRACE(meter_model);
        WireSharedLine(meter_model);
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
        EXPECT_THAT(TakeLampFrames(), AllOf(SizeIs(3), Each(LineSettings{19200})));
    }
}

}  // namespace
}  // namespace qkcom
