// The meter built into the source, the QK6646M and the QK6436P.
#include <limits>

#include "tests/stdmeter/families/family_test.h"

namespace qkcom {
namespace {

using sim::Single;

// 1.5, 2.5, 3.5 and so on.
sim::Bytes Counting(int count) {
    sim::Bytes bytes;
    // Halves are exact in binary floating point, so the expected texts need no tolerance.
    for (int field = 1; field <= count; ++field) bytes += Single(static_cast<float>(field) + 0.5F);
    return bytes;
}

// Every field is closed by a comma, the last one too: CountingText(1, 2, ".50") gives
// "1.50,2.50,".
std::string CountingText(int first, int last, const char* decimals) {
    std::string text;
    for (int field = first; field <= last; ++field) text += std::to_string(field) + decimals + ',';
    return text;
}

// The QK6436P answers at address 55, 37 in the frames; the other two models are read from the
// source itself.
class FloatBlock : public FamilyTest {
protected:
    sim::ModbusSlave& qk6436p = line.Add<sim::ModbusSlave>(55);
};

TEST_F(FloatBlock, MeterOfTheSource) {
    // Two registers of status and version and 19 floats of two registers each make the 40 (0028)
    // that the request asks for from 143 (008F).
    source.Set(143, Hex("1234 2700") + Counting(19));
    Power_Data record;
    ReadStdMeterTo({.model = "QKSOURCE1.0", .port = SourceHandle()}, Decode::Yes, record);
    EXPECT_THAT(line.TakeSent(),
                ElementsAre("F9 F9 F9 F9 F9 " + Spell(sim::WithCrc(Hex("B1 03 008F 0028")))));
    // The status is the low byte of 1234, 0x34 or 52; the last float, 19.5, ends up in AuxValue.
    EXPECT_EQ(Cat(record.StatusByte, ' ', record.VersionText, ' ', record.AuxValue), "52 2.7 19.5");
    EXPECT_EQ(MeasuredForCaller("QKSOURCE1.0"), "U 1.5 2.5 3.5 I 4.5 5.5 6.5 Phi 16.5 17.5 18.5 Ang 0 0");

    TextBuffer list{""};
    EXPECT_TRUE(StdMeter_Read_Independent(list, "QKSOURCE1.0", kSourceCom));
    EXPECT_EQ(list.Text(), CountingText(1, 19, ".5"));
}

TEST_F(FloatBlock, Qk6646m) {
    // The 34 floats fill 68 registers, so 500000 lies at 0x2244 and is listed as 50.0000, and 2e7
    // lies at 0x2246. Of the last bytes the list shows 0102 as 258, 0304 as 772, then 5 to 10 one
    // by one; the FF bytes are left out.
    source.Set(0x2200, Counting(34) + Single(500000) + Single(2e7F) + Hex("FFFF 0000 FFFFFFFF") +
                           Hex("0102 0304  05 06 07 FF  08 09 0A FF"));
    // Offset 48 is field 25, as each float takes two registers.
    source.Set(0x2230, Single(-30));
    EXPECT_EQ(List("QK6646M"), CountingText(1, 24, ".5000") + "0," + CountingText(26, 34, ".5000") +
                                   "50.0000,20000000.0000,258,772,5,6,7,8,9,10,");
    EXPECT_EQ(GetStdConst(), 2e7);

    const std::string values = "U 4.5 5.5 6.5 I 1.5 2.5 3.5 Phi ";
    EXPECT_EQ(Measured("QK6646M"), values + "22.5 23.5 24.5 Ang 27.5 28.5");
    // With this register at 1, the phases come from fields 25 and 26 with 0 between them, no
    // longer from 22 to 24. The library's record folds -30 to 330; the caller's record below keeps
    // the sign.
    source.registers[0x2249] = 1;
    EXPECT_EQ(Measured("QK6646M"), values + "330 0 26.5 Ang 27.5 28.5");
    line.TakeSent();
    EXPECT_EQ(MeasuredForCaller("QK6646M"), values + "-30 0 26.5 Ang 27.5 28.5");
    EXPECT_THAT(line.TakeSent(), ElementsAre(HasSubstr("B1 03 22 00 00 4B")));

    // A constant that is zero, negative or infinite is not taken over: the 2e7 of the earlier
    // reading stays in force.
    for (const float unusable : {0.0F, -1.0F, std::numeric_limits<float>::infinity()}) {
        source.Set(0x2246, Single(unusable));
        List("QK6646M");
        EXPECT_EQ(GetStdConst(), 2e7);
    }
}

TEST_F(FloatBlock, Qk6436p) {
    qk6436p.Set(0, Counting(34) + Single(502500) + Hex("0001"));
    qk6436p.Set(48, Single(-30));
    EXPECT_EQ(List("QK6436P"), CountingText(1, 24, ".5") + "-30," + CountingText(26, 34, ".5") + "50.25,");
    EXPECT_THAT(line.TakeSent(), ElementsAre(Spell(sim::WithCrc(Hex("37 03 0000 004F")))));
    EXPECT_EQ(Measured("QK6436P"), "U 4.5 5.5 6.5 I 1.5 2.5 3.5 Phi -30 0 26.5 Ang 27.5 28.5");

    line.truncate_replies = 1000;
    ExpectFailedRead("QK6436P");
    ExpectFailedRead("QK6646M");
}

TEST_F(FloatBlock, Qk6436pBlockDoesNotPassForAQnReplyOfTheSameLength) {
    qk6436p.Set(6, Single(220));
    EXPECT_EQ(FreshList("QK6436P"), "false");
}

TEST_F(FloatBlock, RangeSettings) {
    EXPECT_TRUE(SetRange("QK6646M", 3, 220, 5));
    EXPECT_THAT(source.TakeWrites(), ElementsAre("2000: 00 00 00 02", "201E: 00 01 00 00"));
    EXPECT_TRUE(SetRange("QK6436P", 9, 57.7, 5));
    EXPECT_TRUE(SetRange("QK6436P", 1, 380, 0.02));
    EXPECT_THAT(qk6436p.TakeWrites(),
                ElementsAre("0408: 04 04 04 01 03 03 03 01 02 00", "0400: 01 00 02 00",
                            "0408: 0B 0B 0B 01 00 00 00 01 00 00", "0400: 00 00 00 00"));

    for (const char* model : {"QK6646M", "QK6436P"}) {
        // The log is emptied once per model, so the count of 3 below also proves that wirings 11
        // and -1 are refused before anything is sent.
        line.TakeSent();
        EXPECT_FALSE(SetRange(model, 11, 220, 5));
        EXPECT_FALSE(SetRange(model, -1, 220, 5));
        line.drop_requests = 3;
        EXPECT_FALSE(SetRange(model, 1, 220, 5));
        EXPECT_THAT(line.TakeSent(), SizeIs(3)) << "no second write after a failed first one";
    }
}

}  // namespace
}  // namespace qkcom
