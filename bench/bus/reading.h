// The reads whose result is a text for the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bench/bus/unit_bus.h"

namespace qkcom {

// The host gets the text whether or not the read was good.
struct Reading {
    bool Ok = false;
    std::string Text{};
};

// A whole export: opens the port, reads, and hands the text back. When the port does not open, the host's
// buffer stays as it was and `without_port` is called.
bool ReadText(
    char** text, int port_no, const std::function<Reading(const UnitBus&)>& read,
    const std::function<void()>& without_port = [] {}) noexcept;

// Where a unit's result ends, which begins at byte 5 behind the status character, and how it is written.
struct ResultField {
    std::size_t LastByte;
    double (*Value)(std::string_view field);
};

inline double Thousandths(std::string_view field) { return TextToInt(field) / 1000.0; }

inline constexpr ResultField kInThousandths{10, Thousandths};

// The status character, a comma, and the result plus `offset`: "1,0.123". A field that is no number is a
// failure, with that field as its text.
Reading StatusAndResult(const UnitReply& reply, const ResultField& field, std::string_view mask,
                        double offset = 0);

}  // namespace qkcom
