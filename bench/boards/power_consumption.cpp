// The power that the meters under test consume: the losses of each position, and its three measuring
// elements, one for each phase. Their frames are of kind 02h, behind five FDh:
//
//     02 AA 06 05 05 17        asks element 1 for its first quantity
//     02 AA 0A "22013" sum 17  220.13
#include "qkcom/boards/power_consumption.h"

#include <array>

#include "bench/bus/reading.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/text.h"
#include "stdmeter/reading.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kPowerKind = 0x02;
constexpr std::uint8_t kTestSwitch = 0x08;
// Element numbers are added to this base: element 1 has the address AAh, and element 85 has FEh,
// the last before FFh.
constexpr int kElementBase = 0xA9;
constexpr int kLastElement = 85;  // the next would have the broadcast address

// How to ask for one value and read it. `Width` is the number of characters in the reply's field,
// `Divisor` scales the whole number found there, and `Mask` sets the decimals shown. Divisor and
// mask are independent, so a change of one does not carry the other along.
struct Quantity {
    std::uint8_t Command;
    std::size_t Width;
    double Divisor;
    std::string_view Mask;
};

constexpr Quantity kVoltageLoss{0x0A, 10, 10000, "0.0000"};
// Scaled like the voltage loss but shown with two decimals: a field of 12345 gives "1.23", where
// `kVoltageLoss` would give "1.2345".
constexpr Quantity kCurrentLoss{0x0B, 10, 10000, "0.00"};

// The 2020 edition resolves the third quantity ten times finer.
using ElementQuantities = std::array<Quantity, 3>;
constexpr Quantity kFirst{0x05, 5, 100, "0.00"};
constexpr Quantity kSecond{0x03, 5, 100, "0.00"};
constexpr ElementQuantities kQuantities{kFirst, kSecond, {0x04, 5, 1000, "0.000"}};
// A third field of "12345" reads "1.2345" here and "12.345" with `kQuantities`.
constexpr ElementQuantities kQuantities2020{kFirst, kSecond, {0x04, 5, 10000, "0.0000"}};

std::uint8_t ElementAddress(int element) { return At(Within(element, 0, kLastElement), kElementBase); }

// A field that is no whole number is a failure, with that field as its text.
Reading ReadQuantity(const UnitBus& bus, std::uint8_t address, const Quantity& quantity) {
    const UnitReply reply = bus.SendFrame(ErrUnitFrame({kPowerKind, address, quantity.Command}));
    if (!reply) return {};
    // Positions count from 1 and include both ends. Kind, address and length take the first three,
    // so a width of 5 covers 4 to 8, the "22013" of the example above.
    const std::string field = reply.Trimmed(4, 3 + quantity.Width);
    const std::optional<std::int64_t> value = TryTextToInt64(field);
    if (!value) return {false, field};
    return {true, FormatFloat(quantity.Mask, static_cast<double>(*value) / quantity.Divisor)};
}

Reading ReadElement(const UnitBus& bus, int element, const Quantity& quantity) {
    const Reading reading = ReadQuantity(bus, ElementAddress(element), quantity);
    // Drops the unreadable field that `ReadQuantity` returns with a failure, so that a failed
    // element leaves an empty field in the lists. The power loss exports use `ReadQuantity`
    // directly and keep it.
    return reading.Ok ? reading : Reading{};
}

Reading ReadSingle(const UnitBus& bus, const ElementQuantities& quantities, int element, int mode,
                   uint8_t index) {
    // A mode other than 0 sends nothing and succeeds with an empty text. In mode 0 an index above
    // 2 makes `at` throw; in other modes the index is not looked at.
    return mode == 0 ? ReadElement(bus, element, quantities.at(index)) : Reading{true};
}

// Wiring 0 is single-phase, and 2 three-wire.
bool HasPhase(int wiring, int phase) { return wiring == 0 ? phase == 1 : wiring != 2 || phase != 2; }

// Three fields, each followed by a comma and empty when its read failed.
Reading ReadPhase(const UnitBus& bus, const ElementQuantities& quantities, int position, int phase) {
    // Positions own three consecutive elements: position 1 has 1 to 3, and phase 3 of position 2
    // is element 6. Positions must start at 1 here, which is why `ReadPosition` returns early for
    // 0.
    const int element = 3 * (position - 1) + phase;
    // All three quantities are read even when the first fails, so the host still gets the fields
    // that could be read.
    const Reading first = ReadElement(bus, element, quantities[0]);
    const Reading second = ReadElement(bus, element, quantities[1]);
    Reading third = ReadElement(bus, element, quantities[2]);
    if (third.Ok) {
        // The factor is applied to the formatted text, so the rounding of the quantity's mask
        // enters the product: "1.234" at a current of 5 gives "6.1700". `ReadSingle` hands back
        // the third quantity without this factor.
        third.Text = FormatFloat("0.0000", TextToFloat(third.Text) * GetMeasuredPhaseCurrent(phase));
    }
    return {first.Ok && second.Ok && third.Ok, Cat(first.Text, ',', second.Text, ',', third.Text, ',')};
}

Reading ReadPosition(const UnitBus& bus, const ElementQuantities& quantities, int position, int wiring) {
    Reading all{true};
    // Position 0 succeeds with an empty text. `MeasurePosition` has opened the bus and read the
    // standard meter by then, so failures there still count.
    if (position == 0) return all;
    // The text keeps nine fields whatever the wiring, because a phase that is absent adds three
    // empty ones and counts as good. Wiring 2 gives "a,b,c,,,,d,e,f,". A failed phase does not end
    // the loop; it only makes the whole result false.
    for (int phase = 1; phase <= 3; ++phase) {
        const Reading one =
            HasPhase(wiring, phase) ? ReadPhase(bus, quantities, position, phase) : Reading{true, ",,,"};
        all = {all.Ok && one.Ok, all.Text + one.Text};
    }
    return all;
}

// What sets the two exports apart. `Quantities` is a reference, so an edition must be given an
// array that outlives it, as the namespace constants do.
struct Edition {
    const ElementQuantities& Quantities;
    std::string_view LogTag;
    bool LogsMissingMeter;
};

// The standard meter is only asked whether it is there: the currents are those of its last decoded reading.
bool MeasurePosition(const Edition& edition, char** text, int position, int wiring, int port) {
    const TextOut out{text};
    // 85 / 3 is 28, the last position with a complete set: its elements are 82 to 84, while
    // position 29 would need 85 to 87.
    Within(position, 0, kLastElement / 3);
    const UnitBus bus{port};
    if (!bus) {
        DebugLog(edition.LogTag, "open comport failed");
        return false;
    }
    TSerialPort* const meter = MainMeter();
    if (!meter) {
        if (edition.LogsMissingMeter) DebugLog(edition.LogTag, "StdmeterPort not opened");
        return false;
    }
    // Comes before the elements are asked, so when the meter does not answer, no time is spent on
    // up to nine element reads.
    if (IsRecvBad(ReadStdMeter(meter, Decode::No))) {
        DebugLog(edition.LogTag, "Read_Standard_Meter_Failed");
        return false;
    }
    const Reading reading = ReadPosition(bus, edition.Quantities, position, wiring);
    // Set for a partly failed reading too: the host gets the good fields along with a false
    // return.
    out.Set(reading.Text);
    return reading.Ok;
}

}  // namespace

qk_bool PowerLossU_Read(char** text, uint8_t position, uint8_t port) {
    return ReadText(text, port,
                    [&](const UnitBus& bus) { return ReadQuantity(bus, At(position), kVoltageLoss); });
}

qk_bool PowerLossI_Read(char** text, uint8_t position, uint8_t port) {
    return ReadText(text, port,
                    [&](const UnitBus& bus) { return ReadQuantity(bus, At(position), kCurrentLoss); });
}

qk_bool Power_Measure_Read_Single(char** text, uint8_t element, uint8_t mode, uint8_t quantity,
                                  uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        return ReadSingle(bus, kQuantities, element, mode, quantity);
    });
}

qk_bool Power_Measure_Read_Single2020(char** text, uint8_t element, uint8_t mode, uint8_t quantity,
                                      uint8_t port) {
    return ReadText(
        text, port,
        [&](const UnitBus& bus) { return ReadSingle(bus, kQuantities2020, element, mode, quantity); },
        [] { DebugLog("Power_Measure_Read_Single2020_ERR", "Open CommPort failed"); });
}

qk_bool Power_Measure_READ(char** text, uint8_t position, uint8_t wiring, uint8_t port) {
    constexpr Edition kEdition{kQuantities, "Power_Measure_Read_Err", true};
    return Guarded([&] { return MeasurePosition(kEdition, text, position, wiring, port); });
}

qk_bool Power_Measure_READ2020(char** text, uint8_t position, uint8_t wiring, uint8_t port) {
    constexpr Edition kEdition{kQuantities2020, "Power_Measure_Read2020_Err", false};
    return Guarded([&] { return MeasurePosition(kEdition, text, position, wiring, port); });
}

qk_bool Power_Measure_CTL(uint8_t element, uint8_t type, uint8_t port) {
    return Guarded([&] {
        constexpr std::array kTypeDigits{"1", "0", "2"};
        // Types 0 and 1 travel swapped: 0 as "1", 1 as "0", and 2 as "2". A higher type sends the
        // command with no data.
        const Bytes data = type < kTypeDigits.size() ? kTypeDigits[type] : "";
        const Bytes frame = ErrUnitFrame({kPowerKind, ElementAddress(element), 0x02, data});
        return UnitBus{port}.SendFrame(frame);
    });
}

qk_bool SetPowerTest(uint8_t on, uint8_t port) {
    // Inverted on the wire: 1 sends '0', and every other value sends '1'. The digit takes the
    // place in the frame where the other requests have their command, and `kTestSwitch` the place
    // of the address.
    const std::uint8_t digit = on == 1 ? '0' : '1';
    return Guarded([&] { return UnitBus{port}.SendFrame(ErrUnitFrameCR({kPowerKind, kTestSwitch, digit})); });
}
