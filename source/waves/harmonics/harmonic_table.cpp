#include "source/waves/harmonics/harmonic_table.h"

#include <algorithm>

#include "foundation/files/debug_log.h"
#include "foundation/state/wave_types.h"
#include "source/registers.h"

namespace qkcom {
namespace {

using Table = decltype(SourceOutput::HarmTable);

struct Block {
    int first_register;
    HarmChannel voltage, current;
    std::string_view error_tag;
};

constexpr Block kCommonBlock{0x0300, kHarmU, kHarmI, "xiebo_output"};
constexpr std::array<Block, 3> kPhaseBlocks{{
    {0x0306, kHarmUa, kHarmIa, "xiebo_output_uaIa"},
    {0x0308, kHarmUb, kHarmIb, "xiebo_output_ubIb"},
    {0x030A, kHarmUc, kHarmIc, "xiebo_output_ucIc"},
}};

std::string CellText(const Harmonic& cell) { return Cat(cell.Order, ',', cell.Angle, ',', cell.Content); }

std::string Trace(const Table& table) {
    std::string trace;
    for (std::size_t channel = 0; channel < table.size(); ++channel) {
        for (int number = 0; const std::optional<Harmonic>& cell : table[channel]) {
            if (cell) trace += Cat(CellText(*cell), "||", channel, ',', number, ';');
            ++number;
        }
    }
    return trace;
}

std::string CountsText() {
    std::vector<std::string> counts;
    for (const int channel : {kHarmU, kHarmI, kHarmUa, kHarmUb, kHarmUc, kHarmIa, kHarmIb, kHarmIc}) {
        counts.push_back(Cat(Output().HarmCount[channel]));
    }
    return Join(counts);
}

std::optional<Bytes> Record(const Harmonic& cell) {
    return PayloadOf(
        [&] { return Byte(cell.Order) + AngleField(cell.Angle) + Word(Round(cell.Content * 100)); });
}

bool SendBlock(const SourceCall& call, const Table& table, const Block& block) {
    Bytes data;
    for (const int channel : {block.voltage, block.current}) {
        for (std::size_t number = 0; number < table[channel].size(); ++number) {
            const Harmonic cell = table[channel][number].value_or(Harmonic{});
            const std::optional<Bytes> record = Record(cell);
            if (!record) {
                DebugLog(block.error_tag, Cat(channel, ',', number, ',', CellText(cell)));
                return false;
            }
            data += *record;
        }
    }
    return call.Write(block.first_register, data);
}

}  // namespace

void HarmTable_SetEntry(HarmChannel channel, const Harmonic& harmonic) {
    const std::string tag = Cat("AddHarmNum", int{channel});
    HarmCells& cells = Output().HarmTable[channel];
    const auto place =
        std::ranges::find_if(cells, [&](const auto& cell) { return !cell || cell->Order == harmonic.Order; });
    if (place == cells.end()) {
        DebugLog(tag, "no place to add data");
        return;
    }
    *place = harmonic;
    Output().HarmCount[channel] =
        Narrow<int>(std::ranges::count_if(cells, [](const auto& cell) { return cell.has_value(); }));
    DebugLog(tag + "U,I,Ua,Ub,Uc,Ia,Ib,Ic", CountsText());
}

void HarmTable_Fill(HarmChannel channel, std::span<const Harmonic> harmonics) {
    std::ranges::copy(harmonics, Output().HarmTable[channel].begin());
    Output().HarmCount[channel] = Narrow<int>(harmonics.size());
}

void HarmTable_FillFromSetPoint() {
    const Power_Data& point = Output().OutputParams;
    std::array<Harmonic, 3> of_voltage, of_current;
    for (std::size_t n = 0; n < point.HarmNum.size(); ++n) {
        of_voltage[n] = {point.HarmNum[n], point.HarmAng[n], point.HarmVolt[n]};
        of_current[n] = {point.HarmNum[n], point.HarmAng[n], point.HarmCurr[n]};
    }
    ForEachChannelPair([&](HarmChannel voltage, HarmChannel current) {
        HarmTable_Fill(voltage, of_voltage);
        HarmTable_Fill(current, of_current);
    });
}

bool HarmTable_Counted() {
    return std::ranges::any_of(Output().HarmCount, [](int count) { return count > 0; });
}

bool Source_SendHarmonics(const SourceCall& call) {
    const Table table = Output().HarmTable;
    const std::string trace = Trace(table);
    if (trace.empty() || !call.Port()) return false;
    DebugLog("XieBo_output_dta", trace);
    DetectSourceOnce(call.Port());

    if (!SourceLink().HarmABC) {
        return SendBlock(call, WaveType() == kSineWave ? Table{} : table, kCommonBlock);
    }
    bool all_sent = true;
    for (const Block& block : kPhaseBlocks) all_sent &= SendBlock(call, table, block);
    return all_sent;
}

}  // namespace qkcom
