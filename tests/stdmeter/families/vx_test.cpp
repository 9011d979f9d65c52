// The VX6422 and VX6424A.
#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

using VxMeter = FamilyTest;

const sim::Bytes kAcknowledgement = Hex("02 07 00 00 37 BC 03");

sim::Bytes Reading(char last = '\x03') {
    sim::Bytes reply = Hex("02 A0 00 11 37") +
                       "220.1105.10010221.2205.20020222.3305.30030"
                       "9999999"
                       "060.125"
                       "49.9800"
                       "1111.11"
                       "-2222.22"
                       "33333.33"
                       "10.1010"
                       "20.2020"
                       "30.3030";
    reply.resize(159, ' ');
    return reply + last;
}

TEST_F(VxMeter, ListsAndRecord) {
    line.Script({Reading(), Reading() + "dropped", "", Reading()});
    const std::string head = "220.11,221.22,222.33,5.1001,5.2002,5.3003,";
    const std::string tail = ",-2222.22,33333.33,1111.11,49.98";
    EXPECT_EQ(List("VX6422"), head + "10.101,20.202,30.303" + tail);
    EXPECT_EQ(List("VX6424A"), head + "60.125" + tail);
    EXPECT_THAT(line.TakeSent(), Each("02 07 00 11 37 AB 03"));

    EXPECT_EQ(Measured("VX6422"),
              "U 220.11 221.22 222.33 I 5.1001 5.2002 5.3003 Phi 60.125 60.125 60.125 Ang 121 -119");
    EXPECT_EQ(Meter().MeasuredData.Freq, 49.98);
}

TEST_F(VxMeter, AnIndependentMeterIsListedByItsOwnModel) {
    const auto independent = [](const char* model) {
        TextBuffer text{""};
        EXPECT_TRUE(StdMeter_Read_Independent(text, model, kSourceCom));
        return SplitToArray(text.Text(), ',').size();
    };
    line.Script({Reading(), Reading(), Reading(), Reading()});
    List("VX6424A");
    EXPECT_EQ(independent("VX6422"), 13U);
    List("VX6422");
    EXPECT_EQ(independent("VX6424A"), 11U);
}

TEST_F(VxMeter, ReplyNeedsItsLengthAndAnEtx) {
    line.Script({Reading().substr(1), Reading('x'), "", Reading('x')});
    EXPECT_NEAR(Duration([] { ExpectFailedRead("VX6422"); }), 2 * 1.0 + 3 * 0.5, 0.03);
    EXPECT_THAT(line.TakeSent(), SizeIs(3 + 1));
}

TEST_F(VxMeter, WiringIsSentOnlyWhenItChanges) {
    line.AnswerWith([](const sim::Bytes&) { return kAcknowledgement; });
    EXPECT_TRUE(SetRange("VX6422", 0, 160, 0.3));
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("02 08 00 42 37 46 33 03", "02 08 00 53 37 03 65 03", "02 08 00 30 37 03 88 03",
                            "02 08 00 32 37 02 87 03", "02 08 00 35 37 01 85 03"));
    EXPECT_TRUE(SetRange("VX6424A", 3, 220, 5));
    line.TakeSent();
    EXPECT_TRUE(SetRange("VX6424A", 5, 220, 10));
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("02 08 00 53 37 02 66 03", "02 08 00 30 37 01 8A 03", "02 08 00 31 37 01 89 03"));
}

TEST_F(VxMeter, OnlyWiringAndTapMustBeAcknowledged) {
    EXPECT_FALSE(SetRange("VX6424A", 1, 220, 5));
    EXPECT_THAT(line.TakeSent(), SizeIs(1));

    line.Script({kAcknowledgement, kAcknowledgement, ""});
    EXPECT_FALSE(SetRange("VX6424A", 1, 220, 5));
    EXPECT_THAT(line.TakeSent(), SizeIs(3));

    line.Script({"", kAcknowledgement, ""});
    EXPECT_TRUE(SetRange("VX6424A", 1, 220, 5));
}

}  // namespace
}  // namespace qkcom
