/*
 * Sends queries and range commands as ASCII lines and picks the replies apart by the number of a
 * comma field. A read chooses its query by who asks and, for a list, by the output mode; it tries
 * up to three times and returns the reply text, filling a record on the way if one was given.
 * Decoding is a separate step on that text and takes only replies of the list queries' length.
 * Range setting turns volts and amperes into codes through a table for each model, and leaves the
 * voltage and wiring codes in the shared Meter() state.
 */
#include "stdmeter/families/vlw_mte.h"

#include <algorithm>
#include <optional>

#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_search.h"
#include "stdmeter/replies.h"

namespace qkcom {
namespace {

constexpr std::string_view kVlw = "VLW 722.6";
constexpr std::string_view kK2006 = "MTE-K2006";
constexpr std::string_view kK2008 = "MTE-K2008";

// Ask holds a reply against the length and head given here, so a change to the items in a command
// needs a new look at both.
struct Query {
    std::string_view command;
    std::size_t reply_length;
    std::string_view reply_head;
};

constexpr std::size_t kListReplyLength = 170;
constexpr Query kPhaseVoltageList{"?2;?1;?9;?6;?7;?8;?13;?3\r", kListReplyLength, "EA"};
constexpr Query kLineVoltageList{"?12;?1;?9;?6;?7;?8;?13;?3\r", kListReplyLength, "EK"};
constexpr Query kLibraryRecord{"?2;?1;?9;?21;\r", 121, "EA"};
constexpr Query kCallersRecord{"?2;?1;?9\r", 92, ""};

// Comma fields of a reply; phases B and C follow phase A.
constexpr int kU = 2, kI = 6, kPhi = 10;
// Field 15 is an angle only in this reply. In a list reply the same number holds a value that the
// decoder passes through ApplyReviseScale.
constexpr int kAngUb = 15, kAngleFromUcToUa = 17;  // in the reply to "?21"

// Volts, and currents in tenths of a milliampere. Above 12 A the VLW's codes are those of its second input.
constexpr RangeCode kVlwVoltCodes[] = {{60, "1"}, {120, "2"}, {240, "3"}, {480, "4"}};
// StallCodeToRange falls back on the last row of this table and of the K2008's current table, so
// both must end in a real limit and not in kAbove.
constexpr RangeCode kMteVoltCodes[] = {{65, "1"}, {130, "2"}, {260, "3"}, {520, "4"}};
// Codes 6 to 8 stand twice: 1.5 A is 15000 units and 15 A is 150000, and both give "6". The DB
// item in front of the code tells them apart, so the 12 A limit here and the one in
// CurrentInputItem must change together.
constexpr RangeCode kVlwCurrentCodes[] = {{200, "1"},    {500, "2"},    {1280, "3"},  {3200, "4"},
                                          {8000, "5"},   {20000, "6"},  {50000, "7"}, {120000, "8"},
                                          {200000, "6"}, {500000, "7"}, {kAbove, "8"}};
constexpr RangeCode kK2006CurrentCodes[] = {{200, "1"},     {400, "2"},     {800, "3"},     {1600, "4"},
                                            {2000, "5"},    {4000, "6"},    {8000, "7"},    {16000, "8"},
                                            {20000, "9"},   {40000, "10"},  {80000, "11"},  {160000, "12"},
                                            {200000, "13"}, {400000, "14"}, {800000, "15"}, {kAbove, "16"}};
constexpr RangeCode kK2008CurrentCodes[] = {
    {25, "1"},      {40, "2"},      {64, "3"},      {100, "4"},      {160, "5"},
    {250, "6"},     {400, "7"},     {640, "8"},     {1000, "9"},     {1600, "10"},
    {2500, "11"},   {4000, "12"},   {6400, "13"},   {10000, "14"},   {16000, "15"},
    {25000, "16"},  {40000, "17"},  {64000, "18"},  {100000, "19"},  {160000, "20"},
    {250000, "21"}, {400000, "22"}, {640000, "23"}, {1000000, "24"}, {1600000, "25"}};
constexpr double kCurrentUnitsPerAmpere = 10000;

double Field(std::string_view reply, int number, double fallback = 0) {
    return TextToFloatDef(GetCommaField(reply, number), fallback);
}

// A record takes precedence, so the output mode matters only for a list. The decoder reads both
// lists by the same field numbers.
const Query& QueryFor(const ReadRequest& request) {
    if (request.record) return request.ForLibrary() ? kLibraryRecord : kCallersRecord;
    return IsOneOf(Output().OutputPhase, 2, 3, 4, 6, 8) ? kLineVoltageList : kPhaseVoltageList;
}

std::optional<std::string> Ask(const PortHandle& port, const Query& query) {
    OutPutComm(port, query.command);
    std::string reply = RecvAsciiReply(port, query.reply_length);
    // A reply to some other query is turned away by its head. Either failure gives nullopt, which
    // makes Retry ask again.
    if (IsRecvBad(reply) || !reply.starts_with(query.reply_head)) return std::nullopt;
    return reply;
}

void FillRecord(const ReadRequest& request, std::string_view reply) {
    Power_Data& record = *request.record;
    for (const int phase : kPhases) {
        record.U(phase) = Field(reply, kU + phase);
        record.I(phase) = Field(reply, kI + phase);
        record.Phi(phase) = Field(reply, kPhi + phase);
    }
    CopySetVoltageAngles(record);
    // A caller's record ends here, with the set voltage angles and with the phase angles as the
    // meter gave them, not normalised.
    if (!request.ForLibrary()) return;

    if (request.model == kK2008) {
        record.AngUb = Field(reply, kAngUb, 120);
        // The reply gives the angle from Uc to Ua, while the record counts the other way round:
        // 120 becomes 240. With both fallbacks at 120, unreadable fields give the symmetrical 120
        // and 240.
        record.AngUc = 360 - Field(reply, kAngleFromUcToUa, 120);
    }
    NormalizeAngles(record);
}

std::string_view MTE_WiringCode(int wiring) {
    switch (wiring) {
        case 2: return "P3;F1";
        case 3: return "K4;F2";
        case 4: return "K3;F2";
        case 5:
        case 7: return "N4;F2";
        case 6: return "N3;F2";
        default: return "P4;F1";
    }
}

// The same current has a different code on each model: 3 A is 30000 units, which gives "7" on the
// VLW, "10" on the K2006 and "17" on the K2008.
std::string MTE_CurrRangeCode(std::string_view model, double amperes) {
    const double units = WholePart(amperes * kCurrentUnitsPerAmpere);
    if (model == kVlw) return CodeFor(kVlwCurrentCodes, units);
    return model == kK2006 ? CodeFor(kK2006CurrentCodes, units) : CodeFor(kK2008CurrentCodes, units);
}

std::string_view CurrentInputItem(std::string_view model, double amperes) {
    if (model != kVlw) return "";
    return WholePart(amperes * 1000) <= 12000 ? "DB1;" : "DB0;";
}

std::string ForEachPhase(char quantity, std::string_view code) {
    return Cat(quantity, code, ',', code, ',', code, ';');
}

// A rate that is no number closes the port, as one that the driver refuses does.
void SetConfiguredBaudRate(const PortHandle& port) {
    const std::string text = GetCommaField(Ports().StdMeterPortSetting, 1);
    // An empty rate counts as 9600 and not as a bad number, so it does not close the port.
    if (const std::optional<int> baud = text.empty() ? 9600 : TryTextToInt(text)) {
        SetBaudRate(port, *baud);
    } else {
        port.Close();
    }
}

// Takes the first row with this code, compared as text. That is exact only for a table that has
// each code once, which the VLW's current table does not.
double LimitOfCode(std::span<const RangeCode> table, std::string_view code) {
    const auto row = std::ranges::find(table, code, &RangeCode::Code);
    return row != table.end() ? row->UpTo : table.back().UpTo;
}

}  // namespace

std::string ReadStdMeter_VLW_MTE(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    if (!request.ForLibrary()) SetBaudRate(request.port, request.model == kVlw ? 4800 : 9600);
    OutPutComm(request.port, "?10\r");
    Delay(0.2);

    const Query& query = QueryFor(request);
    const std::optional<std::string> reply = Retry({3}, [&] { return Ask(request.port, query); });
    if (request.ForLibrary() || request.record) Delay(0.5);
    // After three failed tries the record keeps what it held before, and the caller gets kRecvBad.
    if (reply && request.record) FillRecord(request, *reply);
    return reply.value_or(kRecvBad);
}

std::string DecodeStdMeter_VLW_MTE(const std::string& reply) {
    if (reply.size() != kListReplyLength) return kRecvBad;
    ValueList list;
    for (const int phase : kPhases) list.Add("0.00000", Field(reply, kU + phase));
    for (const int phase : kPhases) list.Add("0.000000", ApplyReviseScale(Field(reply, kI + phase)));
    for (const int phase : kPhases) list.Add("0.000", Field(reply, kPhi + phase));
    for (const int field : {15, 17, 19}) list.Add("0.000000", ApplyReviseScale(Field(reply, field)));
    for (const int field : {21, 23, 24, 25}) list.Add("0.000000", Field(reply, field));
    return list.Joined();
}

bool SetStdMeterRange_VLW_MTE(const PortHandle& port, int wiring, double volts, double amperes) {
    if (!port) return false;
    const std::string model = Meter().StdMeterModel;
    const std::string volt_code = CodeFor(model == kVlw ? kVlwVoltCodes : kMteVoltCodes, volts);
    // For the VLW at 220 V, 15 A and wiring 0 this gives "MAN;U3,3,3;DB0;I6,6,6;P4;F1" and a CR.
    const std::string command =
        Cat("MAN;", ForEachPhase('U', volt_code), CurrentInputItem(model, amperes),
            ForEachPhase('I', MTE_CurrRangeCode(model, amperes)), MTE_WiringCode(wiring), '\r');
    SetConfiguredBaudRate(port);
    Meter().StdMeterVoltCode = volt_code;
    Meter().StdMeterWiringCode = MTE_WiringCode(wiring);

    // Nothing acknowledges the command, so it goes out twice.
    const bool sent = OutPutComm(port, command);
    Delay(0.1);
    // This send needs a statement of its own: written as the right side of the || below, it would
    // be skipped whenever the first one succeeded.
    const bool repeated = OutPutComm(port, command);
    Delay(2);
    // True means that at least one send went through; it says nothing of what the meter did with
    // the command.
    return sent || repeated;
}

// For example, current code "17" has the limit 40000, which is 4 A, and voltage code "3" gives 260
// V.
double StallCodeToRange(std::string_view code, StallKind kind) {
    if (kind == StallKind::Voltage) return LimitOfCode(kMteVoltCodes, code);
    return LimitOfCode(kK2008CurrentCodes, code) / kCurrentUnitsPerAmpere;
}

}  // namespace qkcom
