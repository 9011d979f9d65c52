// The exports that read harmonic contents and harmonic powers from a QK8622B.
#include "qkcom/stdmeter/meter_harmonics.h"

#include <algorithm>
#include <cstdint>

#include "foundation/exports/boundary.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/families/a3/harmonics.h"
#include "stdmeter/model_names.h"

using namespace qkcom;

namespace {

// Nothing when an item is no whole number.
std::optional<TintArray> ParseOrders(const std::string& text) {
    TintArray orders;
    for (const std::string& item : SplitToArray(text, ',')) {
        const std::optional<int> order = TryTextToInt(item);
        // One bad item voids the whole list: "3,x,5" gives nothing, not 3 and 5, so values never
        // shift against the orders asked for.
        if (!order) return std::nullopt;
        orders.push_back(*order);
    }
    return orders;
}

bool FitsARequest(const std::optional<TintArray>& orders) {
    // The range joins those of a signed and an unsigned byte: -128 and 255 pass, 256 does not. An
    // empty list passes as well, one that could not be parsed does not.
    const auto is_byte = [](int order) { return order >= INT8_MIN && order <= UINT8_MAX; };
    return orders && std::ranges::all_of(*orders, is_byte);
}

// Silence is no failure where no order was asked for.
std::optional<std::string> ReadContent(const PortHandle& port, bool is_current, const TintArray& orders) {
    const std::optional<std::string> records = ReadHarmContent_QK8622B(port, is_current, {orders});
    // A failed read is formatted and logged too, as if its records were empty.
    const std::string list = FormatHarmonicList(records.value_or(""));
    DebugLog(is_current ? "ReadHarmData_Iwave" : "ReadHarmData_Uwave", list);
    return records || orders.empty() ? std::optional{list} : std::nullopt;
}

double SumOfHarmonics(const std::array<HarmPowers, 3>& powers) {
    double sum = 0;
    for (const int phase : kPhases) {
        // The index is the harmonic order, so starting at 2 leaves out entry 0 and the fundamental
        // at 1. Powers are added with their signs, so opposite ones cancel.
        for (std::size_t order = 2; order < powers[phase].size(); ++order) {
            const double watts = powers[phase][order];
            sum += watts;
            // Asked first so that the text for each order is not built when this level is not
            // logged.
            if (LogsLevel(3)) {
                DebugLog("readallharmPowerDetail",
                         Cat(phase + 1, ',', order, ',', FormatFloat("0.00", watts)));
            }
        }
    }
    return sum;
}

}  // namespace

qk_bool ReadHarmData(char** voltages, char** currents, const char* u_orders, const char* i_orders,
                     const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut u_out{voltages};
        const TextOut i_out{currents};
        DebugLog("ReadHarmData_uwave_iwave_smodel_port",
                 Join({Text(u_orders), Text(i_orders), Text(model), Cat(port)}));
        const std::optional<TintArray> of_u = ParseOrders(Text(u_orders));
        const std::optional<TintArray> of_i = ParseOrders(Text(i_orders));
        const bool valid = FitsARequest(of_u) && FitsARequest(of_i);
        // With valid lists and no port the caller's texts are not set. With an invalid list the
        // port is not opened and both texts are emptied.
        if (valid && !OpenStdMeterPort(port)) return false;
        u_out.Set("");
        i_out.Set("");
        if (!valid) return false;

        const PortHandle meter = MainMeterHandle();
        const std::optional<std::string> u_list = ReadContent(meter, false, *of_u);
        const std::optional<std::string> i_list = ReadContent(meter, true, *of_i);
        // Both reads are made before either is judged, and one failure withholds both lists, so
        // voltages are never handed out without currents.
        if (!u_list || !i_list) return false;
        u_out.Set(*u_list);
        i_out.Set(*i_list);
        return true;
    });
}

// The model goes into the log only and does not change what is sent.
qk_bool ReadHarmPower(char** powers, const char* orders, const char* model, uint8_t phase, uint8_t port) {
    return Guarded([&] {
        const TextOut out{powers};
        const std::string request =
            Cat("phase=", phase, ';', NormaliseStdModel(Text(model)), ';', Text(orders));
        const std::optional<TintArray> wanted = ParseOrders(Text(orders));
        // As in ReadHarmData, orders that cannot be parsed empty the text without opening the
        // port, and a port that fails leaves it unset.
        if (wanted && !OpenStdMeterPort(port)) return false;
        out.Set("");
        if (!wanted) return false;

        DebugLogAt(2, "read_harmonic_power", request);
        const std::optional<HarmPowers> watts = ReadHarmPowerFrames(MainMeterHandle(), phase);
        if (!watts) return false;
        ValueList list;
        for (const int order : *wanted) {
            // An order outside the table gives 0.00, which keeps one value for each order asked
            // for. With ten entries, 9 is looked up, while 10 and -1 give 0.00. The signed size
            // keeps a negative order from being compared as a huge unsigned number.
            list.Add("0.00", order >= 0 && order < std::ssize(*watts) ? (*watts)[order] : 0);
        }
        out.Set(list.Terminated());
        return true;
    });
}

qk_bool ReadAllHarmPower(char** power, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{power};
        const std::string name = NormaliseStdModel(Text(model));
        if (!OpenStdMeterPort(port)) return false;
        DebugLogAt(2, "read_all_harmonic_power", name);
        const auto powers = ReadAllHarmPowerFrames(MainMeterHandle());
        // A failed read gives an empty text, which sets it apart from a sum that really is 0.00.
        out.Set(powers ? FormatFloat("0.00", SumOfHarmonics(*powers)) : "");
        return powers.has_value();
    });
}
