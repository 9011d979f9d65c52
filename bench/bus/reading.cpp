#include "bench/bus/reading.h"

#include "foundation/exports/boundary.h"
#include "foundation/text/text.h"

namespace qkcom {

bool ReadText(char** text, int port_no, const std::function<Reading(const UnitBus&)>& read,
              const std::function<void()>& without_port) noexcept {
    return Guarded([&] {
        const TextOut out{text};
        const UnitBus bus{port_no};
        if (!bus) {
            without_port();
            return false;
        }
        const Reading reading = read(bus);
        out.Set(reading.Text);
        return reading.Ok;
    });
}

Reading StatusAndResult(const UnitReply& reply, const ResultField& field, std::string_view mask,
                        double offset) {
    if (!reply) return {};
    const std::string digits = reply.Trimmed(5, field.LastByte);
    try {
        return {true, Cat(reply.Status(), ',', FormatFloat(mask, Finite(field.Value(digits) + offset)))};
    } catch (const ConversionError&) {
        return {false, digits};
    }
}

}  // namespace qkcom
