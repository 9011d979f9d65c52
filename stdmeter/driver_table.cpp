#include "stdmeter/driver_table.h"

#include <array>

#include "foundation/text/text.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

std::string DecodeSinglePhaseQn(const std::string& reply) {
    return Meter().HModelFlag ? DecodeStdMeter_QN84H(reply) : DecodeStdMeter_QN84(reply);
}

constexpr Driver kThreePhaseQn{ReadStdMeter_QN8626, DecodeStdMeter_QN8626, SetStdMeterRange_QN8626};
constexpr Driver kSinglePhaseQn{ReadStdMeter_QN8626, DecodeSinglePhaseQn, SetStdMeterRange_QN8626};

struct Row {
    std::array<std::string_view, 3> models;
    Driver driver;
    unsigned unknown_to = 0;  // the routes on which the QN family stands in
};

constexpr Row kRows[] = {
    {{"QN8626C-77"}, kThreePhaseQn},

    // Meters that speak in A3 frames.

    // Meters with a protocol of their own, or Modbus.
};

const Driver* FindDriver(std::string_view model, Route route) {
    if (model.empty()) return nullptr;
    for (const Row& row : kRows) {
        if (std::ranges::count(row.models, model) > 0 && (row.unknown_to & route) == 0) return &row.driver;
    }
    return nullptr;
}

}  // namespace

const Driver& DriverFor(std::string_view model, Route route) {
    if (const Driver* driver = FindDriver(model, route)) return *driver;
    return IsSinglePhaseQn(model) ? kSinglePhaseQn : kThreePhaseQn;
}

RangeSetter* RangeSetterFor(std::string_view model, Route route) {
    const bool other_panel_meter = route == kMainRoute && Contains(model, "194") && !FindDriver(model, route);
    return model.empty() || other_panel_meter ? NoRangesToSet : DriverFor(model, route).set_range;
}

}  // namespace qkcom
