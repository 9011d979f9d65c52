// The option exports that do more than store their argument.
#include "foundation/state/options.h"

#include "foundation/state/output_state.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using OptionExports = BenchTest;

// Listed in the order of the setter's arguments, so the values 2 to 8 must come back in sequence.
std::vector<double> Ratios() {
    const HostOptions& o = Options();
    return {o.HmcUDen, o.HmcIDen, o.HmcIPhaseA, o.HmcIPhaseB, o.HmcIPhaseC, o.HmcUNum, o.HmcINum};
}

TEST_F(OptionExports, TransformerRatios) {
    Set_HMC_2016(0x80, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_THAT(Ratios(), ElementsAre(2, 3, 4, 5, 6, 7, 8));
    // Zeros are not stored as ratios but replaced by these defaults.
    Set_HMC_2011(true, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_THAT(Ratios(), ElementsAre(100, 100, 1, 1, 1, 100, 500));
    // With false, the first five become 1 whatever is passed, and only the last two are taken.
    Set_HMC_2011(false, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_THAT(Ratios(), ElementsAre(1, 1, 1, 1, 1, 7, 8));
    EXPECT_FALSE(Options().HmcFlag);
    EXPECT_TRUE(Options().Hmc2016Flag);
}

TEST_F(OptionExports, CtRulesNeedTheirBrackets) {
    const char* rules = "[0;10]=10,(10;100]=100,loose,";
    EXPECT_TRUE(Set_GongFang_CT_Para(rules));
    // Missing opening bracket, missing closing bracket, empty and null: each fails and leaves the
    // earlier rules in place.
    for (const char* bad : {"[0;1]=1,0;10]=10", "[0;10=10", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(Set_GongFang_CT_Para(bad));
    }
    EXPECT_EQ(Options().GongFangCTPara, rules);
}

TEST_F(OptionExports, SettersWithASideRule) {
    Output().AmpMaxU = Output().AmpMaxI = 10;
    EXPECT_EQ(Set_SameRange(3, true), 3);
    EXPECT_EQ(Set_SameRange(1, false), 1);
    EXPECT_EQ(Output().AmpMaxU, -100);
    EXPECT_EQ(Output().AmpMaxI, 10);

    SetRCoilPara(false, 7, 1, 2, 3);
    // With false the 7 is not taken.
    EXPECT_EQ(Options().RCoilParaA, 500);
    // The low byte of 0x100 is zero, so the flag reads as false, while 0x80 above counted as true.
    Set_NoRevise(0x100);
    EXPECT_FALSE(Options().NoRevise);
    EXPECT_DOUBLE_EQ(ClockErrToFreqency(8.64), 1.0001);
}

TEST_F(OptionExports, NullBufferFails) {
    // Both kinds of missing buffer must fail: no pointer at all, and a pointer to null.
    char* no_buffer = nullptr;
    EXPECT_FALSE(GetDllVersion(nullptr));
    EXPECT_FALSE(GetDeviceLastError(&no_buffer));
}

}  // namespace
}  // namespace qkcom
