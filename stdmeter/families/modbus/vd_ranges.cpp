// The wiring modes and ranges of the VD meters.
#include <algorithm>

#include "foundation/links/modbus/modbus.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

// Serves both as the wait after a failed try and as the pause after a step of the VD-6222 setting.
constexpr double kPause = 0.1;

enum SettingRegister {
    kSinglePhaseGain = 32,
    kVoltRange = 92,
    kGain = 96,
    kCurrentRangeIndex = 112,
    kClearedWithWiring = 0x0402,
    kReactive = 0x0408,
    kBeginSetting = 0x040C,
};

// The two tables differ in their limits: 70 V gets "0003" here but "0002" from the table of the
// VD-6222D.
constexpr RangeCode kVoltCodesB[] = {{75, "0003"}, {150, "0002"}, {300, "0001"}, {kAbove, "0000"}};
constexpr RangeCode kVoltCodesD[] = {{60, "0003"}, {120, "0002"}, {240, "0001"}, {kAbove, "0000"}};

// By the current in thousandths of its range.
constexpr RangeCode kGainCodes[] = {{250, "0002"}, {500, "0001"}, {kAbove, "0000"}};

// A limit may lie above the range it selects: the 0.1 A range serves currents up to 120 mA.
struct CurrentRange {
    double UpToMilliamperes;
    double Amperes;

    // Lets ChooseCurrentRange find a row again and so learn its index; this needs the rows of a
    // table to differ.
    bool operator==(const CurrentRange&) const = default;
};
using CurrentRanges = std::span<const CurrentRange>;

// A VD-6222 knows a range by its place in these tables.
constexpr CurrentRange kPlainRanges[] = {{120, 0.1}, {1000, 1}, {6000, 5}, {24000, 20}, {kAbove, 100}};
constexpr CurrentRange kD4Ranges[] = {{120, 0.1},  {300, 0.25}, {1000, 1},
                                      {3000, 2.5}, {12000, 10}, {kAbove, 25}};
constexpr CurrentRange kD7Ranges[] = {{120, 0.1},  {300, 0.25}, {1000, 1},     {3000, 2.5},  {6000, 5},
                                      {12000, 10}, {30000, 25}, {120000, 100}, {kAbove, 200}};
constexpr CurrentRange kD6Ranges[] = {{120, 0.1},  {360, 0.3},  {1000, 1},   {3600, 3},    {6000, 5},
                                      {12000, 10}, {36000, 30}, {72000, 60}, {kAbove, 120}};
constexpr CurrentRange kD9Ranges[] = {{120, 0.1}, {1000, 1}, {12000, 10}, {60000, 50}, {kAbove, 120}};
// Indexed by Vd6222Variant, from 0 to 4. The order is that of the variant numbers, with the D7
// table ahead of the D6 one.
constexpr std::array<CurrentRanges, 5> kRangesOfVariant{kPlainRanges, kD4Ranges, kD7Ranges, kD6Ranges,
                                                        kD9Ranges};

// The VD-3622 is not sent a range, so the place of a row means nothing to it; the table only
// yields CTRate.
constexpr CurrentRange kVd3622Ranges[] = {{120, 0.1}, {300, 0.25}, {1200, 1},   {3000, 2.5},
                                          {6000, 5},  {12000, 10}, {30000, 25}, {kAbove, 100}};

// A variant outside the table throws std::out_of_range.
CurrentRanges VariantRanges() { return kRangesOfVariant.at(Meter().Vd6222Variant); }

// Rounding to whole milliamperes keeps a tiny excess from selecting the next range: 1.0004 A is
// looked up as 1000.
CurrentRange RangeOf(CurrentRanges ranges, double amperes) {
    return RangeFor(ranges, RoundEven(amperes * 1000), &CurrentRange::UpToMilliamperes);
}

struct CurrentSetting {
    double amperes;  // the range
    int range_index;
    int gain;
};

// With variant 0, 1.5 A falls in the 5 A range, whose index is 2. It is 300 thousandths of that
// range, which gives gain 1. A current above its range, such as 5.5 A, gets gain 0.
CurrentSetting ChooseCurrentRange(double amperes) {
    const CurrentRanges ranges = VariantRanges();
    const CurrentRange range = RangeOf(ranges, amperes);
    return {range.Amperes, Narrow<int>(std::ranges::find(ranges, range) - ranges.begin()),
            TextToInt(CodeFor(kGainCodes, RoundEven(1000 * amperes / range.Amperes)))};
}

// Modes without a case of their own, unknown ones included, count as "P4".
std::string Vd3622WiringLetters(int wiring) {
    switch (wiring) {
        case 2: return "P3";
        case 3:
        case 4: return "K3";
        case 5: return "N4";
        case 6: return "N3";
        default: return "P4";
    }
}

// The writes of one range setting. A register that the meter refuses does not stop the others, but the
// setting holds only when the meter took every one.
class SettingWrites {
public:
    explicit SettingWrites(PortHandle port) : port_(std::move(port)) {}

    bool Write(int register_no, int value) {
        // Called on a line of its own: placed behind all_taken_ &&, the write would be skipped
        // after an earlier refusal. The result goes back to the caller, which ties a change of
        // state to this one register.
        const bool taken = WriteVdRegister(port_, register_no, value);
        all_taken_ = all_taken_ && taken;
        return taken;
    }

    // The pause follows a refused write too, in addition to the waits between its tries.
    void WriteAndPause(int register_no, int value) {
        Write(register_no, value);
        Delay(kPause);
    }

    bool AllTaken() const { return all_taken_; }

private:
    PortHandle port_;
    bool all_taken_ = true;
};

}  // namespace

std::string VD6222_WiringCode(int wiring) {
    // The setter picks the two codes by their place around the comma. Modes 3 to 7 give "0001" for
    // the second.
    return Cat(IsThreeWire(wiring) ? "0001" : "0000", ',', IsOneOf(wiring, 3, 4, 5, 6, 7) ? "0001" : "0000");
}

double VD6222_CurrentRange(double amperes) { return RangeOf(VariantRanges(), amperes).Amperes; }

bool WriteVdRegister(const PortHandle& port, int register_no, int value) {
    return Retry({3, kPause}, [&] { return MWriteSingle(port, kMeterSlave, register_no, value); });
}

bool SetStdMeterRange_VD6222(const PortHandle& port, int wiring, double volts, double amperes) {
    // The model name must match exactly; other models get the B table.
    const std::string volt_code =
        CodeFor(Meter().StdMeterModel == "VD-6222D" ? kVoltCodesD : kVoltCodesB, volts);
    // Everything is chosen before the first write, so an exception from the variant lookup leaves
    // the meter and the shared state as they were.
    const CurrentSetting current = ChooseCurrentRange(amperes);
    const std::string wiring_code = VD6222_WiringCode(wiring);

    SettingWrites meter{port};
    meter.WriteAndPause(kBeginSetting, 1);
    // The state records the code that the wiring calls for, while the register itself is set to 0
    // in the next step.
    Meter().StdMeterWiringCode = GetCommaField(wiring_code, 1);
    meter.WriteAndPause(kVdWiringRegister, 0);
    meter.WriteAndPause(kClearedWithWiring, 0);
    meter.WriteAndPause(kReactive, TextToInt(GetCommaField(wiring_code, 2)));
    // Remembered only when taken, so that after a refusal the state still names the previous code.
    if (meter.Write(kVoltRange, TextToInt(volt_code))) Meter().StdMeterVoltCode = volt_code;
    // The readings are relative to the range that the meter is in, which its range index names; the gain
    // changes only their resolution.
    meter.Write(kGain, current.gain);
    if (meter.Write(kCurrentRangeIndex, current.range_index)) Options().CTRate = current.amperes;
    return meter.AllTaken();
}

bool SetStdMeterRange_VD6222C(const PortHandle& port, int wiring, double /*volts*/, double amperes) {
    const CurrentSetting current = ChooseCurrentRange(amperes);

    SettingWrites meter{port};
    meter.Write(kBeginSetting, 1);
    Meter().StdMeterWiringCode.clear();
    meter.Write(kVdWiringRegister, 0);
    meter.Write(kClearedWithWiring, 0);
    meter.Write(kReactive, wiring == 7 ? 1 : 0);
    // This model has its gain in a register of its own and is sent no range index, so CTRate
    // depends on the gain write here.
    if (meter.Write(kSinglePhaseGain, current.gain)) Options().CTRate = current.amperes;
    // No voltage range is set on this model, so a code left by another meter must not remain.
    Meter().StdMeterVoltCode.clear();
    return meter.AllTaken();
}

bool SetStdMeterRange_VD3622(const PortHandle& /*port*/, int wiring, double /*volts*/, double amperes) {
    // 1.1 A is within the 1200 mA limit and gives CTRate 1.
    Options().CTRate = RangeOf(kVd3622Ranges, amperes).Amperes;
    Meter().StdMeterWiringCode = Vd3622WiringLetters(wiring);
    return true;
}

}  // namespace qkcom
