// Replies that come late, as slow meters and modules send them: the answer to an earlier request may land in
// the wait of the next one, whole, in pieces, at the line's own rate, or in the same read as the answer that
// was asked for. Only the answer that names what was asked counts.
#include <algorithm>

#include "qkcom/peripherals/bluetooth.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/stdmeter/a3/a3_test.h"
#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

// As the library hands A3 frames to the host: hex digits without blanks.
std::string HexText(const sim::Bytes& bytes) {
    std::string text = Spell(bytes);
    std::erase(text, ' ');
    return text;
}

// The seconds that one character of 11 bits takes at 9600 baud.
constexpr double kCharacterAt9600 = 11.0 / 9600;

using OutsideA3Test = A3Test;

// Comm_VG6422_All("F6,F5") had its answer only after its wait; that answer comes 0.05 s into the next call,
// whose own answer follows 0.25 s later.
TEST_F(OutsideA3Test, ALateAnswerIsPassedOverForTheOneAsked) {
    struct Case {
        const char* name;
        std::function<void(sim::Line&, const sim::Bytes& late, const sim::Bytes& own)> deliver;
    };
    const std::vector<Case> cases{
        {"in pieces",
         [](sim::Line& on, const sim::Bytes& late, const sim::Bytes& own) {
             on.piece_size = 3;
             on.Say(late, 0.05);
             on.Say(own, 0.30);
         }},
        {"in one read with the answer",
         [](sim::Line& on, const sim::Bytes& late, const sim::Bytes& own) { on.Say(late + own, 0.25); }},
        {"at the line's rate",
         [](sim::Line& on, const sim::Bytes& late, const sim::Bytes& own) {
             on.piece_size = 1;
             on.piece_gap = kCharacterAt9600;
             on.Say(late + own, 0.05);
         }},
        {"two late answers",
         [this](sim::Line& on, const sim::Bytes& late, const sim::Bytes& own) {
             on.Say(f2, 0.02);
             on.Say(late, 0.05);
             on.Say(own, 0.30);
         }},
    };
    const Case* present = nullptr;
    line.AnswerWith([&, this](const sim::Bytes& request) {
        if (request == Frames({"F1", "F0"})) present->deliver(line, f6 + f5, f1 + f0);
        return sim::Bytes{};
    });
    for (const Case& c : cases) {
        present = &c;
        line.piece_size = 0;
        line.piece_gap = 0.005;
        TextBuffer first;
        EXPECT_FALSE(Comm_VG6422_All(first, "F6,F5", 1, "VG6422", kMeterCom)) << c.name;
        TextBuffer second;
        EXPECT_TRUE(Comm_VG6422_All(second, "F1,F0", 1, "VG6422", kMeterCom)) << c.name;
        EXPECT_EQ(second.Text(), HexText(f1) + "," + HexText(f0) + ",") << c.name;
    }
}

// A reading that takes the F6h and F5h answers passes over the late answer to an earlier F1h.
TEST_F(OutsideA3Test, AReadingPassesOverALateAnswer) {
    bool late = false;
    line.AnswerWith([&, this](const sim::Bytes& request) {
        if (request != Frames({"F6", "F5"})) return sim::Bytes{};
        if (late) line.Say(f1, 0.05);
        line.Say(f6 + f5, late ? 0.30 : 0.01);
        return sim::Bytes{};
    });
    TextBuffer clean{""};
    ASSERT_TRUE(StdMeter_Read_Real(clean, Cat("VG6422,", kMeterCom).c_str(), kSourceCom));
    late = true;
    TextBuffer list{""};
    EXPECT_TRUE(StdMeter_Read_Real(list, Cat("VG6422,", kMeterCom).c_str(), kSourceCom));
    EXPECT_EQ(list.Text(), clean.Text());
    EXPECT_THAT(list.Text(), HasSubstr("220.1"));
}

class OutsideQnTest : public FamilyTest {
protected:
    static constexpr char kModel[] = "QN8626C-77";

    // Whether a reading into the present measurement asks for the voltage angles.
    bool AsksForAngles() {
        line.TakeSentText();
        Measured(kModel);
        return std::ranges::count(line.TakeSentText(), "TRAN\r") > 0;
    }

    sim::QnMeter meter{source};
};

// A reading that came late crosses the line, a character at a time, into the wait for TRAN, and TRAN's own
// answer follows it.
TEST_F(OutsideQnTest, ALateReadingAtTheLinesRateIsNoAnswerToTran) {
    bool first = true;
    line.AnswerWith([&, this](const sim::Bytes& request) {
        if (request != "TRAN\r" || !std::exchange(first, false)) return meter.Answer(request);
        line.piece_size = 1;
        line.piece_gap = kCharacterAt9600;
        line.Say(meter.Answer("DT0\r") + meter.Answer(request), 0.05);
        return sim::Bytes{};
    });
    EXPECT_TRUE(AsksForAngles());
    EXPECT_TRUE(AsksForAngles());
}

// The angles of an earlier TRAN come just before a reading.
TEST_F(OutsideQnTest, LateAnglesAreNoReading) {
    bool late = false;
    line.AnswerWith([&, this](const sim::Bytes& request) {
        if (late && request == "DT0\r") {
            line.Say(meter.Answer("TRAN\r"), 0.05);
            line.Say(meter.Answer(request), 0.30);
            return sim::Bytes{};
        }
        return meter.Answer(request);
    });
    const std::string clean = FreshList(kModel);
    ASSERT_NE(clean, "false");
    late = true;
    EXPECT_EQ(FreshList(kModel), clean);
}

// A meter that answers after 0.2 s takes 3.6 s once, longer than the 3 s wait: that answer comes in the
// second try's wait, and the second try's own then lands in the wait of TRAN.
TEST_F(OutsideQnTest, AReadingLaterThanItsWaitLeavesTheAnglesOn) {
    bool first = true;
    line.AnswerWith([&, this](const sim::Bytes& request) {
        line.Say(meter.Answer(request), request == "DT0\r" && std::exchange(first, false) ? 3.6 : 0.2);
        return sim::Bytes{};
    });
    Measured(kModel);
    EXPECT_TRUE(AsksForAngles());
}

// A late reading, at the line's rate, is no acknowledgement of a setting.
TEST_F(OutsideQnTest, ALateReadingIsNoAcknowledgement) {
    line.AnswerWith([this](const sim::Bytes& request) {
        const sim::Bytes ack = meter.Answer(request);
        if (request.starts_with("MS")) {
            line.piece_size = 1;
            line.piece_gap = kCharacterAt9600;
            line.Say(meter.Answer("DT0\r") + ack, 0.05);
            return sim::Bytes{};
        }
        return ack;
    });
    line.TakeSentText();
    EXPECT_TRUE(SetRange(kModel, 1, 220, 5));
    std::vector<std::string> settings;
    for (const std::string& sent : line.TakeSentText()) {
        if (sent.starts_with("MS") || sent.starts_with("UB") || sent.starts_with("IB"))
            settings.push_back(sent);
    }
    EXPECT_THAT(settings, ElementsAre("MS0\r", "UB1\r", "IB04\r"));
}

// The bluetooth module's frames: 7E 7E 7E 5A, length, command, data, sum, 7E A5.
sim::Bytes ModuleFrame(int command, const std::string& data) {
    sim::Bytes frame = Hex("7E7E7E5A") + sim::Field(data.size() / 2 + 6) + sim::Field(command) + Hex(data);
    return frame + sim::Sum(frame) + Hex("7EA5");
}

class OutsideBluetoothTest : public BenchTest {
protected:
    static constexpr int kModuleCom = 7;

    OutsideBluetoothTest() {
        module.AnswerWith([this](const sim::Bytes& request) {
            if (sim::Number(request, 5) == 0x02) module.Say(ModuleFrame(0x02, "00"), 3.05);
            if (sim::Number(request, 5) == 0x03) module.Say(ModuleFrame(0x03, own_data), 0.40);
            return sim::Bytes{};
        });
    }

    // BtSetMeterChannel, which gets its acknowledgement 3.05 s late, in BtSetChannel's wait; BtSetChannel's
    // own answer follows 0.35 s behind it.
    std::pair<bool, std::string> SetChannelAfterLateAcknowledgement(const std::string& data) {
        own_data = data;
        TextBuffer message;
        EXPECT_FALSE(BtSetMeterChannel(message, 1, 2, 3, 4, 0, 5, kModuleCom));
        EXPECT_EQ(message.Text(), "Recv_Bad");
        TextBuffer second;
        const bool done = BtSetChannel(second, 1, 2, 3, 4, kModuleCom);
        return {done, second.Text()};
    }

    sim::Line& module = Com(kModuleCom);
    std::string own_data;
};

TEST_F(OutsideBluetoothTest, AtTheLinesRateTheAnswerToTheCommandAskedDecides) {
    module.piece_size = 1;
    module.piece_gap = kCharacterAt9600;
    EXPECT_EQ(SetChannelAfterLateAcknowledgement("01"), std::pair(false, std::string{"data=01"}));
    EXPECT_EQ(SetChannelAfterLateAcknowledgement("00"), std::pair(true, std::string{}));
}

}  // namespace
}  // namespace qkcom
