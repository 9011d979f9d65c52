/*
 * Maps a canonical model name to the functions that read the meter, decode its reply and set its
 * ranges. A lookup scans a constant table for a row that names the model and is not barred from
 * the route asked for. Where it finds none, one of two QN drivers stands in, picked by whether the
 * model is a single-phase one. The range setter has a lookup of its own on top, which can answer
 * that there is nothing to set.
 */
#include "stdmeter/driver_table.h"

#include <array>

#include "foundation/text/text.h"
#include "stdmeter/families/a3/qk8244.h"
#include "stdmeter/families/a3/qk8622b.h"
#include "stdmeter/families/a3/vg6422.h"
#include "stdmeter/families/modbus/float_blocks.h"
#include "stdmeter/families/modbus/panel_meters.h"
#include "stdmeter/families/modbus/sfere.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/families/radian.h"
#include "stdmeter/families/vlw_mte.h"
#include "stdmeter/families/vx.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/result_list.h"

namespace qkcom {
namespace {

// The flag is looked up for each reply, so a change of it takes effect without a new search for
// the driver.
std::string DecodeSinglePhaseQn(const std::string& reply) {
    return Meter().HModelFlag ? DecodeStdMeter_QN84H(reply) : DecodeStdMeter_QN84(reply);
}

constexpr Driver kThreePhaseQn{ReadStdMeter_QN8626, DecodeStdMeter_QN8626, SetStdMeterRange_QN8626};
constexpr Driver kSinglePhaseQn{ReadStdMeter_QN8626, DecodeSinglePhaseQn, SetStdMeterRange_QN8626};

struct Row {
    // Unused places are empty views. An empty model would match the first row with a spare place,
    // which is why FindDriver turns it away beforehand.
    std::array<std::string_view, 3> models;
    Driver driver;
    // A set of Route bits. kMainRoute is 0, so no value here can bar a row from the main route.
    unsigned unknown_to = 0;  // the routes on which the QN family stands in
};

// The lists of the exports that are given the meter's port instead of the source's.
constexpr unsigned kOwnPortLists = kDirectList | kIndependentList | kVoltCurList;

constexpr Row kRows[] = {
    // Meters that speak in A3 frames.
    {{"VG6422", "VG6422-N"}, {ReadStdMeter_VG6422, DecodeStdMeter_VG6422, SetStdMeterRange_VG6422}},
    {{"QK8672"}, {ReadStdMeter_QK8672, DecodeStdMeter_QK8672, SetStdMeterRange_QK8672}},
    {{"QK8622B"}, {ReadStdMeter_QK8622B, DecodeStdMeter_QK8622B, SetStdMeterRange_QK8622B}},
    {{"QK8244"},
     {ReadStdMeter_QK8244, DecodeStdMeter_QK8244, SetStdMeterRange_QK8244},
     kRecordRead | kRealList | kOwnPortLists | kPlainRangeSetting},

    // Meters with a protocol of their own.
    {{"VLW 722.6", "MTE-K2006", "MTE-K2008"},
     {ReadStdMeter_VLW_MTE, DecodeStdMeter_VLW_MTE, SetStdMeterRange_VLW_MTE}},
    {{"VX6422"}, {ReadStdMeter_VX6422, DecodeStdMeter_VX6422, SetStdMeterRange_VX6422}},
    {{"VX6424A"}, {ReadStdMeter_VX6422, DecodeStdMeter_VX6424A, SetStdMeterRange_VX6424A}},
    {{"RD-31"}, {ReadStdMeter_RD31, DecodeStdMeter_RD31, SetStdMeterRange_RD31}, kVoltCurList},
    {{"RX-30"},
     {ReadStdMeter_RX30, DecodeStdMeter_RD31, SetStdMeterRange_RX30},
     kRecordRead | kOwnPortLists | kPlainRangeSetting},

    // Modbus meters.
    {{"VD-6222B", "VD-6222D"}, {ReadStdMeter_VD6222, DecodeStdMeter_VD6222, SetStdMeterRange_VD6222}},
    {{"VD-6222C"}, {ReadStdMeter_VD6222C, DecodeStdMeter_VD6222C, SetStdMeterRange_VD6222C}},
    {{"VD-3622"}, {ReadStdMeter_VD3622, DecodeStdMeter_VD3622, SetStdMeterRange_VD3622}},
    {{"SFERE"}, {ReadStdMeter_SFERE, DecodeStdMeter_SFERE, NoRangesToSet}},
    {{"YT194E-9S4"}, {ReadStdMeter_YT194E, DecodeStdMeter_YT194E, NoRangesToSet}, kOwnPortLists},
    {{"YT194E-9S4-1A"}, {ReadStdMeter_YT194E1A, DecodeStdMeter_YT194E1A, NoRangesToSet}, kOwnPortLists},
    {{"YT194I"}, {ReadStdMeter_YT194I, DecodeStdMeter_YT194I, SetStdMeterRange_YT194I}, kOwnPortLists},
    {{"YT194U"},
     {ReadStdMeter_YT194U, DecodeStdMeter_YT194U, NoRangesToSet},
     kVoltCurList | kPlainRangeSetting},
    {{"PS194U"},
     {ReadStdMeter_PS194U, DecodeStdMeter_YT194U, NoRangesToSet},
     kVoltCurList | kPlainRangeSetting},
    {{"QK6646M"},
     {ReadStdMeter_QK6646M, DecodeStdMeter_QK6646M, SetStdMeterRange_QK6646M},
     kOwnPortLists | kPlainRangeSetting},
    {{"QK6436P"},
     {ReadStdMeter_QK6436P, DecodeStdMeter_QK6436P, SetStdMeterRange_QK6436P},
     kRecordRead | kRealList | kOwnPortLists | kPlainRangeSetting},
    {{kSourceMeter},
     {ReadStdMeter_QKSource, DecodeStdMeter_Independent, SetStdMeterRange_QN8626},
     kMonitorList | kRealList | kDirectList | kVoltCurList},
};

const Driver* FindDriver(std::string_view model, Route route) {
    if (model.empty()) return nullptr;
    for (const Row& row : kRows) {
        // Names are compared whole. RD-31 carries only the kVoltCurList bit: on that route the
        // masked value is not 0 and the search ends with nullptr, while on kRealList it is 0 and
        // the row serves.
        if (std::ranges::count(row.models, model) > 0 && (row.unknown_to & route) == 0) return &row.driver;
    }
    return nullptr;
}

}  // namespace

// The result refers to constants that live as long as the program, so a caller may keep it.
const Driver& DriverFor(std::string_view model, Route route) {
    if (const Driver* driver = FindDriver(model, route)) return *driver;
    return IsSinglePhaseQn(model) ? kSinglePhaseQn : kThreePhaseQn;
}

RangeSetter* RangeSetterFor(std::string_view model, Route route) {
    // The exception holds for the main route alone. On kPlainRangeSetting, YT194U is barred from
    // its row and gets the QN range setter through DriverFor.
    const bool other_panel_meter = route == kMainRoute && Contains(model, "194") && !FindDriver(model, route);
    return model.empty() || other_panel_meter ? NoRangesToSet : DriverFor(model, route).set_range;
}

}  // namespace qkcom
