#include "source/waves/harmonics/harmonic_correction.h"

#include <algorithm>

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/device_numbers.h"
#include "source/waves/harmonics/harmonic_table.h"
#include "stdmeter/families/a3/harmonics.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr int kVoltageRegister = 0x0302;
constexpr int kCurrentRegister = 0x0304;

// In hex digits.
constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kAngleOffset = 4;

TintArray OrdersOf(HarmChannel channel) {
    TintArray orders;
    for (int cell = 0; cell < Output().HarmCount[channel]; ++cell) {
        orders.push_back(Output().HarmTable[channel][cell].value().Order);
    }
    return orders;
}

// A row for each phase, or one for all; none without any order. With rows for each phase, the count of the
// common channel becomes the length of the longest.
Tint2dArray OrderTable(HarmChannel common, const std::array<HarmChannel, 3>& phases) {
    auto& count = Output().HarmCount;
    if (SourceLink().HarmABC) {
        count[common] = std::max({count[phases[0]], count[phases[1]], count[phases[2]]});
    }
    if (count[common] == 0) return {};
    if (!SourceLink().HarmABC) return {OrdersOf(common)};
    return {OrdersOf(phases[0]), OrdersOf(phases[1]), OrdersOf(phases[2])};
}

std::string ReadRecords(bool is_current, const Tint2dArray& orders) {
    if (orders.empty()) return "";
    const auto read = Config().HarmReviseMode == 0 ? ReadHarmContent_QK8622B : ReadHarmContentCE_QK8622B;
    return read(MainMeterHandle(), is_current, orders).value_or("");
}

// After the meter's other read command, the voltage records go to the source without their angles.
std::string ReadVoltageRecords(const Tint2dArray& orders) {
    std::string records = ReadRecords(false, orders);
    if (Config().HarmReviseMode == 0) return records;
    if (orders.empty()) DebugLog("harmrevise_no_U_waves", "");
    if (records.size() % kRecordSize != 0) {
        DebugLog("harmrevise_Uwaves_length_wrong", records);
        return records;
    }
    for (std::size_t at = kAngleOffset; at < records.size(); at += kRecordSize) {
        records.replace(at, 4, "0000");
    }
    return records;
}

struct Sample {
    std::string voltages, currents;  // hex text

    bool empty() const { return voltages.empty() && currents.empty(); }
};

Sample TakeSample() {
    try {
        const Tint2dArray voltage_orders = OrderTable(kHarmU, kVoltageChannels);
        const Tint2dArray current_orders = OrderTable(kHarmI, kCurrentChannels);
        Sample sample{ReadVoltageRecords(voltage_orders), ReadRecords(true, current_orders)};
        if (!sample.voltages.empty()) DebugLog("harmrevise_u_sample", FormatHarmonicList(sample.voltages));
        if (!sample.currents.empty()) DebugLog("harmrevise_i_sample", FormatHarmonicList(sample.currents));
        if (sample.empty()) DebugLog("harmreviseReadErr", "nodata");
        return sample;
    } catch (const std::exception& error) {
        DebugLog("harmreviseReadErr", error.what());
        return {};
    }
}

}  // namespace

void Harm_ReviseSample(const SourceCall& call) {
    const bool due = Config().IfHarmRevise && InHarmWaveTypes(WaveType());
    if (!due || Meter().StdMeterModel != "QK8622B") return;

    // What was measured across a switch-off or a pause does not describe the output.
    const Withdrawn outdated = call.UntilSwitchedOffOrPaused();
    const auto write = [&](int first_register, const std::string& records) {
        return records.empty() || MWriteMultiRetry(call.Port(), kSourceSlave, first_register,
                                                   FromHex(records), kSourceTries, outdated);
    };
    const Sample sample = TakeSample();
    if (sample.empty()) return;
    if (write(kVoltageRegister, sample.voltages)) write(kCurrentRegister, sample.currents);
    Delay(Config().HarmStableTime);
}

}  // namespace qkcom
