// Clock tests, and creep and starting tests.
#include <cmath>

#include "foundation/serial/wait.h"
#include "tests/support/bus_test.h"

namespace qkcom {
namespace {

class ClockTest : public BusTest {};

TEST_F(ClockTest, StartsCarryPulsesAndReferenceCycles) {
    Check({
        {CALL(Clock_Error_Start(1, 1, 60, kBusCom)), {Frame(0x42, 0x27, "000060000003000000")}},
        {CALL(Clock_SD_Start(0, 0.5, 5, kBusCom)), {Frame(0xFF, 0x3F, "000003000000250000")}},
        {CALL(Clock_Error_Start2020(3, 2, 1, 4, 60, kBusCom)), {Frame(0x44, 0x3F, "00024000000300000012")}},
        {CALL(Clock_Test_Start(1, 10, kBusCom)), {Frame(0xA9, 0x02, "0010050000000")}},
        {CALL(Clock_Test_Start(1, 1000, kBusCom)), {Frame(0xA9, 0x02, "10005000000000")}},
        {CALL(Clock_Test_StartL(2, 10, kBusCom)), {Frame(0xA9, 0x3F, "000020000050000000")}},
        {CALL(Clock_Test_Start(1, 10, kBusCom)), Thrice(Frame(0xA9, 0x02, "0010050000000")), sim::kNak,
         kNoOutput, false},
        Refused(CALL(Clock_Error_Start(1, NAN, 60, kBusCom))),
    });
    SetStdFreq(500);
    Check({{CALL(Clock_Error_Start(1, 1, 60, kBusCom)), {Frame(0x42, 0x27, "000060000030000000")}}});
}

TEST_F(ClockTest, CountsBecomeFrequencyOrError) {
    const std::string read = Frame(0x42, 0x28);
    const sim::Bytes slow = "000060000003000150";
    Check({
        {CALL(Clock_Error_Read(out.text, 1, 0, 1, kBusCom)), {read}, slow, "0.9999500"},
        {CALL(Clock_Error_Read(out.text, 1, 1, 1, kBusCom)), {read}, slow, "-4.32"},
        {CALL(Clock_Error_Read(out.text, 2, 2, 1, kBusCom)), {read}, slow, "1.000"},
        {CALL(Clock_Error_Read(out.text, 1, 3, 1, kBusCom)), {read}, slow, ""},
        {CALL(Clock_Error_Read(out.text, 1, 0, 1, kBusCom)), {read}, "00006000000300015 ", "", false},
        {CALL(Clock_Error_Read(out.text, 1, 1, 1, kBusCom)), {read}, "0x0060000003000150", "", false},
        {CALL(Clock_Error_Read(out.text, 0, 1, 1, kBusCom)), {read}, slow, "", false},
        {CALL(Clock_Error_Read(out.text, 0, 2, 1, kBusCom)), {read}, slow, "", false},
        {CALL(Clock_Error_Read(out.text, 1, 2, 1, kBusCom)), {read}, "000000000003000150", "", false},
        {CALL(Clock_Test_ReadL(out.text, 1, 0, kBusCom)),
         {Frame(0xA9, 0x28)},
         "000060000300015000",
         "0.9999500"},
        {CALL(Clock_Test_ReadL(out.text, 1, 0, kBusCom)),
         {Frame(0xA9, 0x28)},
         "00?010000300015000",
         "",
         false},
        {CALL(Clock_Test_ReadL(out.text, 1, 0, kBusCom)),
         {Frame(0xA9, 0x28)},
         "00006000005000000?",
         "",
         false},
    });
}

TEST_F(ClockTest, DailyErrorIsSignedAndRoundsHalvesToEven) {
    const std::pair<double, std::string> cases[] = {{1.234, "+1.23"},  {1.235, "+1.24"}, {1.245, "+1.24"},
                                                    {-1.235, "-1.24"}, {0, "+0.00"},     {-0.003, "-0.00"},
                                                    {0.015, "+0.02"},  {0.025, "+0.02"}};
    bus.payload = "000060000003000000";
    for (const auto& [seconds, text] : cases) {
        TextBuffer result;
        EXPECT_TRUE(Clock_Error_Read(result, 1 / (1 + seconds / 86400), 1, 1, kBusCom));
        EXPECT_EQ(result.Text(), text) << seconds;
    }
}

TEST_F(ClockTest, UnitsOwnResultsComeWithTheirStatus) {
    const std::string read = Frame(0x43, 0x03);
    set_error_factor(5);
    Check({
        {CALL(clock_SD_Error_Read(out.text, 2, kBusCom)), {read}, "1008640", "1,8.640"},
        {CALL(Clock_Error_Read2020(out.text, 7, 2, kBusCom)), {read}, "1-08640", "1,-8.6400"},
        {CALL(Clock_Freqency_Read2020(out.text, 7, 2, kBusCom)), {read}, "18640.0", "1,1.000100000"},
        {CALL(Clock_Test_Read(out.text, kBusCom)), {Frame(0xA9, 0x03)}, "2   123", "2,0.123"},
        {CALL(Clock_Test_Read(out.text, kBusCom)), {Frame(0xA9, 0x03)}, kSilence, "", false},
    });
}

// The clock-test board answers from its own address; an error unit's late answer is no reading of it.
TEST_F(ClockTest, BoardsReadingComesFromTheBoard) {
    bus.late = {{0x42, 0.7}, {0xA9, 0.1}};
    bus.payload = "1   456";
    TextBuffer reading;
    EXPECT_TRUE(Error_Read(reading, 1, kBusCom)) << "on its second try, which it answers too";
    bus.payload = "2   123";
    Delay(0.45);
    EXPECT_TRUE(Clock_Test_Read(reading, kBusCom));
    EXPECT_EQ(reading.Text(), "2,0.123");
}

TEST_F(ClockTest, OnlyTheSecondStopCounts) {
    line.drop_replies = 3;
    EXPECT_TRUE(Clock_Test_Stop(kBusCom));
    EXPECT_EQ(line.TakeSent(), std::vector(4, Frame(0xA9, 0x0C)));
    line.Script({sim::BusFrame(1, 0xA9, sim::kAck), "", "", ""});
    EXPECT_FALSE(Clock_Test_Stop(kBusCom));
}

// The board counts at 9600 baud; the units keep the rate of the bus's settings.
TEST_F(ClockTest, BoardsRateIsNotLeftOnTheBus) {
    ConfigDevicePortInfo("errunit=19200,N,8,1;");
    const auto start_unit = [] { EXPECT_TRUE(Error_Start(1, 1200, 10, kBusCom)); };
    start_unit();
    EXPECT_TRUE(Clock_Test_Start(1, 10, kBusCom));
    EXPECT_TRUE(Clock_Test_Stop(kBusCom));
    const double back_to_the_units = Duration(start_unit);
    EXPECT_DOUBLE_EQ(back_to_the_units - Duration(start_unit), 0.1) << "one settings change, then none";

    std::vector<int> rates;
    for (const sim::Transmission& write : line.writes) rates.push_back(write.settings.baud);
    EXPECT_THAT(rates, ElementsAre(19200, 9600, 9600, 9600, 19200, 19200));
    int32_t number = 0, handle = 0;
    TextBuffer settings;
    EXPECT_TRUE(GetErrUnitComInfo(&number, &handle, settings));
    EXPECT_EQ(settings.Text(), "19200,N,8,1");
}

// A unit call nested in the board's wait puts the units' rate back on the bus; the board's next try must
// still go out at the board's rate.
TEST_F(ClockTest, BoardsRetriesKeepItsRate) {
    ConfigDevicePortInfo("errunit=19200,N,8,1;");
    line.drop_replies = 1;
    Post(0.2, [] { EXPECT_TRUE(Error_Start(1, 1200, 10, kBusCom)); });
    EXPECT_TRUE(Clock_Test_Start(1, 10, kBusCom));

    std::vector<std::pair<int, int>> rates;  // bus address, baud
    for (const sim::Transmission& write : line.writes) {
        rates.emplace_back(static_cast<unsigned char>(write.bytes.at(6)), write.settings.baud);
    }
    EXPECT_THAT(
        rates, ElementsAre(testing::Pair(0xA9, 9600), testing::Pair(0x42, 19200), testing::Pair(0xA9, 9600)));
}

TEST_F(ClockTest, LogLines) {
    StartLog(2);
    Clock_Error_Start2020(3, 2, 1, 0.5, 60, kBusCom);
    bus.payload = "1008640";
    Clock_Error_Read2020(TextBuffer{}, 0.5, 3, kBusCom);
    EXPECT_THAT(TakeLog(), testing::IsSupersetOf({
                               "Clock_Error_Start2020_start=StdFreq:50000,TheoryFreq:0.5,TestTime:60",
                               "Clock_Error_Start2020_end=resultTrue",
                               "Clock_Error_Read2020_start=Meter_No:3,TheoryFreq:0.5",
                               "Clock_Error_Read2020_end=MError:1,8.6400",
                           }));
}

class CreepTest : public BusTest {};

TEST_F(CreepTest, StartsAndClear) {
    Check({
        {CALL(CRPSTA_start(0, kBusCom)), {Frame(0xFF, 0x09)}},
        {CALL(CRPSTA_Start2019(1, 1, 2, kBusCom)), {"FE FE FE FE FE 01 42 08 09 32 31 6C 17"}},
        {CALL(CRPSTA_Start2020(1, 1, 0, 2, 0.5, kBusCom)),
         {"FE FE FE FE FE 01 42 12 5A 32 30 30 30 30 34 30 30 30 30 30 31 A1 17"}},
        {CALL(CRPSTA_Start2020(0, -1, 4, 10, 1200, kBusCom)), {Frame(0xFF, 0x5A, "100000000834")}},
        Refused(CALL(CRPSTA_Start2020(1, 1, 0, 2, 1e-6, kBusCom))),
        {CALL(CRPSTA_start2024(1, 1, 0, 5, kBusCom)), {"FE FE FE FE FE 01 42 0A 6C 30 35 30 31 32 17"}},
        {CALL(CRPSTA_start2024(0, 1, 0, 5, kBusCom)), Twice(Frame(0xFF, 0x6C, "0501"))},
        Refused(CALL(CRPSTA_start2024(1, 208, 0, 5, kBusCom))),
        Refused(CALL(CRPSTA_start2024(1, 1, -1, 5, kBusCom))),
        Refused(CALL(CRPSTA_start2024(1, 1, 0, 100, kBusCom))),
        {CALL(CRPSTA_clear(0, kBusCom)), {Frame(0x41, 0x0C), Frame(0x41, 0x09)}},
    });
    line.drop_replies = 3;
    EXPECT_FALSE(CRPSTA_clear(1, kBusCom));
    EXPECT_EQ(line.TakeSent().back(), Frame(0x42, 0x09));
}

TEST_F(CreepTest, Reads) {
    const std::string read = Frame(0x42, 0x59);
    const std::string read2024 = Frame(0x42, 0x6D, "07");
    Check({
        {CALL(CRPSTA_Read(&out.number, &out.number2, 1, kBusCom)), {read}, " 30012", "3|12"},
        {CALL(CRPSTA_Read(&out.number, &out.number2, 1, kBusCom)), {read}, "xx0012", "12", false},
        {CALL(CRPSTA_Read(&out.number, &out.number2, 0, kBusCom)), {Frame(0xFF, 0x59)}, "", kNoOutput, false},
        {CALL(CRPSTA_Result(0, kBusCom)), {Frame(0x41, 0x0A)}, "1"},
        {CALL(CRPSTA_Result(1, kBusCom)), {Frame(0x42, 0x0A)}, "0", kNoOutput, false},
        {CALL(CRPSTA_Read2024(&out.number, &out.number2, 1, 7, kBusCom)), {read2024}, "03000012", "3|12"},
        {CALL(CRPSTA_Read2024(&out.number, &out.number2, 1, 7, kBusCom)),
         {read2024},
         "0300001x",
         kNoOutput,
         false},
        {CALL(CRPSTA_Read2024(&out.number, &out.number2, 1, 7, kBusCom)),
         {read2024},
         "0300001",
         kNoOutput,
         false},
        {CALL(CRPSTA_State2024(&out.number, 1, kBusCom)), {Frame(0x42, 0x6E)}, "2", "2"},
        {CALL(CRPSTA_State2024(&out.number, 1, kBusCom)), {Frame(0x42, 0x6E)}, "22", kNoOutput, false},
        {CALL(CRPSTA_State2024(&out.number, 0, kBusCom)), Twice(Frame(0xFF, 0x6E)), "", kNoOutput, false},
    });
}

TEST_F(CreepTest, The2024EditionLogsWhatItCannotRead) {
    StartLog(2);
    Outputs out;
    for (const char* payload : {"0300001", "0300001x"}) {
        bus.payload = payload;
        CRPSTA_Read2024(&out.number, &out.number2, 1, 7, kBusCom);
    }
    CRPSTA_start2024(1, 1, 0, 5, kBusCom);
    const auto log = TakeLog();
    EXPECT_THAT(log, testing::IsSupersetOf({
                         "CRPSTA_Read2024=30333030303031---length not right",
                         "CRPSTA_Read2024=result:False",
                         "CRPSTA_start2024=result:True",
                     }));
    EXPECT_THAT(log, testing::Contains(testing::StartsWith("CRPSTA_Read2024=3033303030303178||")));
}

}  // namespace
}  // namespace qkcom
