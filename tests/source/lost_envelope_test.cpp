// An enveloped source whose line was dead for a while. It ignores every frame that is not in an envelope
// under its present key, so once it answers again, the next talk to it must ask what it is and fetch a key,
// whichever export gets there first.
#include <algorithm>

#include "tests/sim/instruments/qn_meter.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

using sim::Source;

constexpr char kVersionRequest[] = "F9 F9 F9 F9 F9 B1 03 00 00 00 01 9E 3A";
constexpr char kKeyRequest[] = "FE FE FE FE B2 01";
constexpr int kTransformerRegister = 0x0080;
constexpr int kHarmStandardRegister = 0x0238;

class LostEnvelope : public OutputTest {
protected:
    template <class StandardMeter = sim::Qk8622b>
    void WireEnveloped(const std::string& meter_model = "QK8622B") {
        Configure("System", "EnvelopeDefaultKey", Source::kFirmwareKey);
        Wire<StandardMeter>(meter_model, Source::kEnveloped);
    }

    // A call that finds the line dead asks the source once, in vain. The source then comes back, restarted,
    // with a key of its own.
    void DeadWhileACallRuns() const {
        sim::Line& line = SourceLine();
        line.drop_requests = 1000;
        line.TakeSent();
        EXPECT_FALSE(Set_HMC_CT1(42, kSourceCom));
        EXPECT_EQ(std::ranges::count(line.TakeSent(), kVersionRequest), 3);
        line.drop_requests = 0;
        source->session_key = "restarted";
        source->writes.clear();
    }

    // It was asked once, and its key fetched, before the call's first register frame.
    void ExpectAskedOnce() const {
        const std::vector<std::string> sent = SourceLine().TakeSent();
        ASSERT_THAT(sent, Not(IsEmpty()));
        EXPECT_EQ(sent.front(), kVersionRequest);
        EXPECT_EQ(std::ranges::count(sent, kVersionRequest), 1);
        EXPECT_EQ(std::ranges::count_if(
                      sent, [](const std::string& frame) { return frame.starts_with(kKeyRequest); }),
                  1);
        EXPECT_THAT(sent, Each(Not(testing::StartsWith("F9 F9 F9 F9 F9 B1 10"))));
    }

    // A new bench has new lines.
    static sim::Line& SourceLine() { return Com(kSourceCom); }
};

TEST_F(LostEnvelope, TheNextCallOnEveryPathAsksTheSourceAgain) {
    const struct {
        const char* what;
        std::function<void()> wire;
        std::function<void()> call_and_check;
    } cases[] = {
        {"an output, the meter on its own line", [&] { WireEnveloped(); },
         [&] {
             EXPECT_TRUE(Adjust()) << LastError();
             EXPECT_NEAR(source->set_point.u[0], 220, 0.01);
             EXPECT_NEAR(source->set_point.i[0], 5, 0.001);
         }},
        {"an output, the meter on the source's line",
         [&] {
             WireEnveloped<sim::QnMeter>("QN8626C-77");
             SourceLine().Add<sim::QnMeter>(*source);
             model = "QN8626C-77";
         },
         [&] {
             EXPECT_TRUE(Adjust()) << LastError();
             EXPECT_NEAR(source->set_point.u[0], 220, 0.01);
         }},
        {"the transformer's setting", [&] { WireEnveloped(); },
         [&] {
             EXPECT_TRUE(Set_HMC_CT1(150, kSourceCom));
             EXPECT_EQ(LastWrite(kTransformerRegister), "00 00 01 50");
         }},
        {"a harmonic standard", [&] { WireEnveloped(); },
         [&] {
             EXPECT_TRUE(SetHarmStandard(3, kSourceCom));
             EXPECT_EQ(LastWrite(kHarmStandardRegister), "03 00");
         }},
        {"a switch-off by port name", [&] { WireEnveloped(); },
         [&] {
             EXPECT_EQ(SourceClear_Fun("COM3"), -1);
             EXPECT_TRUE(IsOff());
         }},
    };
    for (const auto& [what, wire, call_and_check] : cases) {
        SCOPED_TRACE(what);
        wire();
        ASSERT_TRUE(Adjust()) << LastError();
        DeadWhileACallRuns();
        call_and_check();
        ExpectAskedOnce();
    }
}

// The line fails again after the source has answered the ask, and before its key comes back. Reads do not
// ask again when they fail, so only a source that is no longer known gets its key to them.
TEST_F(LostEnvelope, AnAskWithoutAKeyLeavesTheSourceUnknown) {
    TextBuffer alarm;
    const struct {
        const char* what;
        std::function<void()> call_and_check;
    } cases[] = {
        {"the alarm state",
         [&] {
             EXPECT_TRUE(ReadAlarmState(alarm, kSourceCom));
             EXPECT_EQ(alarm.Text(), "0000");
         }},
        {"a switch-off",
         [&] {
             EXPECT_TRUE(Power_Off(kSourceCom));
             EXPECT_TRUE(IsOff());
         }},
    };
    for (const auto& [what, call_and_check] : cases) {
        SCOPED_TRACE(what);
        WireEnveloped();
        ASSERT_TRUE(Adjust()) << LastError();
        source->session_key = "restarted";
        const sim::Bytes version = source->Answer(Hex(kVersionRequest));
        // The write under the old key, the ask, and the six tries for a key.
        SourceLine().Script({"", version, "", "", "", "", "", ""});
        EXPECT_FALSE(Set_HMC_CT1(42, kSourceCom));
        SourceLine().TakeSent();
        call_and_check();
        ExpectAskedOnce();
    }
}

// Each call on a dead line asks once; every try of its writes, and every step of its sequence, does not.
TEST_F(LostEnvelope, ACallOnADeadLineAsksOnce) {
    WireEnveloped();
    ASSERT_TRUE(Adjust());
    sim::Line& line = SourceLine();
    line.drop_requests = 1000;
    for (int call = 0; call < 2; ++call) {
        line.TakeSent();
        EXPECT_FALSE(Adjust());
        EXPECT_EQ(std::ranges::count(line.TakeSent(), kVersionRequest), 3);
    }
}

}  // namespace
}  // namespace qkcom
