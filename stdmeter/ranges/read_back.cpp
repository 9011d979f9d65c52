/*
 * Keeps the range record in line with the meter and tells whether the meter stands in wanted
 * ranges. ReadStdMeterGear asks by the protocol of the meter's family, or infers the ranges from a
 * reading where there is no such query. StdMeterIsInGear builds on it: for the QN family and the
 * QK8622B it forgets the record, asks again and puts the earlier ranges back, while other families
 * are judged by the record. ForgetStdMeterGear is what makes a new query possible, as a known
 * record is not asked for again.
 */
#include "stdmeter/ranges/read_back.h"

#include <algorithm>
#include <utility>

#include "foundation/files/debug_log.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/detail/range_reports.h"
#include "stdmeter/ranges/range_setting.h"
#include "stdmeter/ranges/range_tables.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

enum class Family { Qk8622b, Qk8672, K2008, Qn, Other };

// The QK8622B is recognised by the model of the entry and comes first; the other families go by
// the model in use.
Family FamilyOf(const TSerialPort& meter) {
    const std::string& model = Meter().StdMeterModel;
    if (meter.Model == "QK8622B") return Family::Qk8622b;
    if (model == "QK8672") return Family::Qk8672;
    if (model == "MTE-K2008") return Family::K2008;
    return Contains(model, "QN8") ? Family::Qn : Family::Other;
}

// Tests the rounded sum of all eight ranges, not each one: below 1 the whole group counts as
// unknown.
bool IsKnown(const Gears& last) {
    return RoundEven(last.U + last.I + last.Ua + last.Ub + last.Uc + last.Ia + last.Ib + last.Ic) >= 1;
}

bool IsUnread(double range) { return RoundEven(range) == kUnknownGear; }

// Fills in only what is still unread, and only from a reading above zero. A reading of nothing
// would yield kNoGear, which says nothing about the range the meter is in.
void InferPhase(Gears& last, int phase) {
    const double volts = Meter().MeasuredData.U(phase);
    const double amperes = Meter().MeasuredData.I(phase);
    if (IsUnread(last.PhaseU(phase)) && RoundEven(volts * 100) > 0) {
        last.PhaseU(phase) = GetUGearFromMeasured(volts);
    }
    if (IsUnread(last.PhaseI(phase)) && TenThousandths(amperes) > 0) {
        last.PhaseI(phase) = GetIGearFromMeasured(amperes);
    }
}

// A meter that cannot tell its ranges is taken to be in those that fit what it measures.
void InferFromReading(TSerialPort& meter) {
    Gears& last = meter.GearInfo.Last;
    const std::array ranges{last.U, last.I, last.Ua, last.Ub, last.Uc, last.Ia, last.Ib, last.Ic};
    // Spares the meter a reading when there is no gap to fill.
    if (std::ranges::none_of(ranges, IsUnread)) return;
    // The phases are inferred from MeasuredData, which this call has to refresh first. After three
    // failed tries the record stays as it is.
    if (!ReadMeter(&meter, 3)) return;

    if (meter.GearInfo.PhaseNum == 3) {
        for (const int phase : kPhases) InferPhase(last, phase);
        // With three phases the common ranges always follow the phases; with one phase they are
        // filled only where unread.
        last.U = last.LargestU();
        last.I = last.LargestI();
    } else if (meter.GearInfo.PhaseNum == 1) {
        InferPhase(last, 0);
        if (IsUnread(last.U)) last.U = last.Ua;
        if (IsUnread(last.I)) last.I = last.Ia;
    }
}

// What the meter reports now. The record and the wiring code keep what the last setting asked for: the report
// shows only what stands in for that, such as the four-wire mode, and the next output and the restoring of
// the wiring would go on from there.
Gears AskAnew(int slot, TGearInfo& gear) {
    const Gears ranges = gear.Last;
    const int wiring = gear.LastPhaseType;
    const std::string wiring_code = Meter().StdMeterWiringCode;
    // Without this ReadStdMeterGear would return at once, since it leaves a known record alone.
    ForgetStdMeterGear(gear);
    ReadStdMeterGear(slot);
    gear.LastPhaseType = wiring;
    Meter().StdMeterWiringCode = wiring_code;
    // Puts the saved ranges back and hands out the fresh ones in one step.
    return std::exchange(gear.Last, ranges);
}

// Each range is the wanted one, or the one that stands in for it.
bool Meets(const Gears& last, const Gears& wanted, const Gears& instead, bool per_phase) {
    // Takes a pointer to a member, so that one test serves each of the ranges.
    const auto met = [&](double Gears::*range) {
        return IsOneOf(last.*range, wanted.*range, instead.*range);
    };
    if (!per_phase) return met(&Gears::U) && met(&Gears::I);
    return std::ranges::all_of(
        std::array{&Gears::Ua, &Gears::Ub, &Gears::Uc, &Gears::Ia, &Gears::Ib, &Gears::Ic}, met);
}

bool QnMeets(const Gears& last, const Gears& wanted) {
    // The record was forgotten before the query, so this means that no usable voltage came back.
    // It must be tested first: under the single-range option below, last.U is compared with itself
    // and would pass.
    if (IsUnread(last.U)) return false;
    const std::string current = QN8626_CurrentRangeCode(EnlargedCurrent(wanted.I), Meter().StdMeterModel);
    Gears instead = wanted;
    // The last character of the setter's code is what the meter reports. Translated back, it gives
    // the range the meter really takes for the wanted current.
    if (!current.empty()) instead.I = QnCurrentRange(current.back());
    // A meter with a single voltage range meets any wanted voltage with the one it reports.
    instead.U =
        Options().StdMeterOneVoltRange ? last.U : QnVoltageRange(QN8626_VoltageRangeCode(wanted.U).back());
    return Meets(last, wanted, instead, false);
}

bool Qk8622bMeets(const Gears& last, const Gears& wanted, bool per_phase) {
    // The setter gets enlarged currents, so the comparison has to start from the same ones.
    const Gears instead = QK8622B_RangesFor(WithEnlargedCurrents(wanted));
    // The query ran before this call and may have switched the mode from text to frame, so the
    // mode seen here fits the report in `last`.
    if (!per_phase || Config().ReadMode8622b == kReportByText) return Meets(last, wanted, instead, per_phase);

    // The binary report has one voltage and one current range, which can be right for some phases only.
    return IsOneOf(last.U, instead.Ua, instead.Ub, instead.Uc) &&
           IsOneOf(last.I, instead.Ia, instead.Ib, instead.Ic);
}

}  // namespace

void ReadStdMeterGear(int slot) {
    TSerialPort* meter = Ports().StdMeterPort.at(slot);
    // A known record causes no traffic on the port.
    if (!meter || IsKnown(meter->GearInfo.Last)) return;

    switch (FamilyOf(*meter)) {
        case Family::Qk8622b: AskQk8622bRanges(*meter); break;
        case Family::Qk8672: AskQk8672Ranges(*meter); break;
        case Family::K2008: AskK2008Ranges(*meter); break;
        case Family::Qn: AskQnRanges(*meter); break;
        case Family::Other: InferFromReading(*meter); break;
    }
    const TGearInfo& gear = meter->GearInfo;
    DebugLog("ReadStdMeterGear",
             Cat("bzbxh-lastGear_ua_ub_uc_Ia_ib_ic_U_I_phase:", meter->Model, "|", PhaseGearsText(gear.Last),
                 ",", gear.Last.U, ",", gear.Last.I, ",", gear.LastPhaseType));
}

void ReadStdMeterGearRC() {
    if (TSerialPort* meter = MainMeter()) AskQk8244Ranges(meter->GearInfo);
}

// RcLast is not touched.
void ForgetStdMeterGear(TGearInfo& gear) {
    gear.Last = Gears::All(kUnknownGear);
    gear.LastPhaseType = gear.SentPhaseType = kUnknownGear;
}

bool StdMeterIsInGear(int slot, Gears wanted, bool per_phase) {
    TSerialPort* meter = Ports().StdMeterPort.at(slot);
    if (!meter) return false;
    TGearInfo& gear = meter->GearInfo;
    const Family family = FamilyOf(*meter);
    // The QN report has one voltage and one current range, so `per_phase` plays no part.
    if (family == Family::Qn) return QnMeets(AskAnew(slot, gear), wanted);
    // In any other mode AskQk8622bRanges asks nothing, and a forgotten record would stay empty;
    // the record decides instead.
    if (family == Family::Qk8622b && IsOneOf(Config().ReadMode8622b, kReportByFrame, kReportByText)) {
        return Qk8622bMeets(AskAnew(slot, gear), wanted, per_phase);
    }
    ReadStdMeterGear(slot);
    return Meets(gear.Last, wanted, wanted, per_phase);
}

}  // namespace qkcom
