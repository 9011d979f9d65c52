// The VLW 722.6 and the MTE meters.
#include "stdmeter/families/vlw_mte.h"

#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

using VlwMte = FamilyTest;

// Field 2 onwards; the first line is padded to make up the length.
std::string Reply(std::string head, const std::string& fields, std::size_t length) {
    head.resize(length - fields.size() - 1, ' ');
    return head + '\r' + fields;
}

const std::string kValues = "220.1,221.2,222.3\rEB,5.1,5.2,5.3\rEI,10.5,-20.5,30.5\r";

TEST_F(VlwMte, LongQueryFollowsTheWiringOfTheOutput) {
    const std::string fields = kValues + "EF,14,15,16,17,18,19\rEG,21,22,23,x,25\r";
    const std::string list =
        "220.10000,221.20000,222.30000,5.100000,5.200000,5.300000,10.500,-20.500,30.500,"
        "15.000000,17.000000,19.000000,21.000000,23.000000,0.000000,25.000000";
    line.Script({"", Reply("EA", fields, 170)});
    EXPECT_EQ(List("VLW 722.6"), list);
    EXPECT_THAT(line.TakeSentText(), ElementsAre("?10\r", "?2;?1;?9;?6;?7;?8;?13;?3\r"));

    Output().OutputPhase = 8;
    Meter().LastStdMeterData.clear();
    line.Script({"", Reply("EA", fields, 170), Reply("EK", fields, 169), Reply("EK", fields, 170)});
    EXPECT_EQ(List("MTE-K2006"), list);
    const std::string query = "?12;?1;?9;?6;?7;?8;?13;?3\r";
    EXPECT_THAT(line.TakeSentText(), ElementsAre("?10\r", query, query, query));

    ExpectFailedRead("MTE-K2006");
}

TEST_F(VlwMte, ShortQueryFillsTheRecord) {
    const std::string values = "U 220.1 221.2 222.3 I 5.1 5.2 5.3 Phi 10.5 ";
    const std::string reply = Reply("EA", kValues + "EU,0,119.5,0,118.5\r", 121);
    line.Script({"", reply, "", reply, "", Reply("EA", kValues, 121)});
    EXPECT_EQ(Measured("MTE-K2006"), values + "339.5 30.5 Ang 121 241");
    EXPECT_THAT(line.TakeSentText(), ElementsAre("?10\r", "?2;?1;?9;?21;\r"));
    EXPECT_EQ(Measured("MTE-K2008"), values + "339.5 30.5 Ang 119.5 241.5");
    EXPECT_EQ(Measured("MTE-K2008"), values + "339.5 30.5 Ang 120 240");
    line.TakeSentText();

    line.Script({"", Reply("EX", kValues, 92)});
    EXPECT_EQ(MeasuredForCaller("MTE-K2008"), values + "-20.5 30.5 Ang 121 -119");
    EXPECT_THAT(line.TakeSentText(), ElementsAre("?10\r", "?2;?1;?9\r"));
    EXPECT_EQ(line.settings.baud, 9600);
}

TEST_F(VlwMte, RangeCommandGoesOutTwice) {
    const struct {
        const char* model;
        int wiring;
        double volts, amperes;
        const char* command;
    } cases[] = {
        {"VLW 722.6", 1, 220, 5, "MAN;U3,3,3;DB1;I7,7,7;P4;F1\r"},
        {"VLW 722.6", 2, 61, 12, "MAN;U2,2,2;DB1;I8,8,8;P3;F1\r"},
        {"VLW 722.6", 3, 241, 12.001, "MAN;U4,4,4;DB0;I6,6,6;K4;F2\r"},
        {"VLW 722.6", 5, 60, 12.0005, "MAN;U1,1,1;DB1;I6,6,6;N4;F2\r"},
        {"MTE-K2006", 6, 57.7, 1.5, "MAN;U1,1,1;I8,8,8;N3;F2\r"},
        {"MTE-K2006", 1, 130, 0.0401, "MAN;U2,2,2;I3,3,3;P4;F1\r"},
        {"MTE-K2008", 4, 65, 0.0025, "MAN;U1,1,1;I1,1,1;K3;F2\r"},
        {"MTE-K2008", 7, 260, 200, "MAN;U3,3,3;I25,25,25;N4;F2\r"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SetRange(c.model, c.wiring, c.volts, c.amperes));
        EXPECT_THAT(line.TakeSentText(), ElementsAre(c.command, c.command));
        EXPECT_NEAR(sim::Seconds() - line.writes.back().time, 2 + 0.5, 0.01)
            << "the meter needs this to settle";
    }
    line.unplugged = true;
    EXPECT_FALSE(SetRange("MTE-K2008", 1, 220, 5));
}

TEST(StallCode, GivesTheRangeOrTheWidestOne) {
    EXPECT_EQ(StallCodeToRange("2", StallKind::Voltage), 130);
    EXPECT_EQ(StallCodeToRange("", StallKind::Voltage), 520);
    EXPECT_EQ(StallCodeToRange("3", StallKind::Current), 0.0064);
    EXPECT_EQ(StallCodeToRange("24", StallKind::Current), 100);
    EXPECT_EQ(StallCodeToRange("26", StallKind::Current), 160);
}

}  // namespace
}  // namespace qkcom
