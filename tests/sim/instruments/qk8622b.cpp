/*
 * Answers framed requests with values worked out afresh from the source's output, so no reading is
 * stored. Each body in a request is served in turn, as text if it starts with a text prefix and
 * otherwise by its first byte, and the replies are strung together. Both kinds of command set the
 * same ranges, which are reported back but do not limit or scale what is measured.
 */
#include "tests/sim/instruments/qk8622b.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tests/sim/instruments/a3_wire.h"

namespace sim {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream{text};
    // A closing separator adds no empty part: "A=1;" splits into one item.
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

// `size` bytes of decimal digits.
Bytes Bcd(double value, std::size_t size) { return Hex(Digits(value, 2 * size)); }

double FromBcd(const Bytes& bytes) {
    double value = 0;
    // Each byte holds two decimal digits, the high half first: 12 34 in hex gives 1234.
    for (const unsigned char byte : bytes) value = value * 100 + byte / 16 * 10 + byte % 16;
    return value;
}

// The three phases, then their sum.
std::vector<double> Powers(const Quantities& output, double (*share)(double radians)) {
    std::vector<double> powers(4);
    for (std::size_t phase = 0; phase < 3; ++phase) {
        powers[phase] = output.u[phase] * output.i[phase] * share(output.phi[phase] * std::numbers::pi / 180);
        // The total is a plain sum with signs, so a phase that runs backwards lowers the active
        // total, while the apparent total is the sum of the three products.
        powers[3] += powers[phase];
    }
    return powers;
}

std::vector<double> Active(const Quantities& output) {
    return Powers(output, [](double radians) { return std::cos(radians); });
}
std::vector<double> Reactive(const Quantities& output) {
    return Powers(output, [](double radians) { return std::sin(radians); });
}
std::vector<double> Apparent(const Quantities& output) {
    return Powers(output, [](double) { return 1.0; });
}

std::vector<double> PowerFactors(const Quantities& output) {
    std::vector<double> factors = Active(output);
    const std::vector<double> apparent = Apparent(output);
    for (std::size_t i = 0; i < factors.size(); ++i) {
        // An unloaded phase has no apparent power and reports 0 instead of dividing by it. The
        // fourth factor is total active over total apparent power, not a mean of the phases.
        factors[i] = apparent[i] > 0 ? factors[i] / apparent[i] : 0;
    }
    return factors;
}

// Of Ub, Uc, Ia, Ib and Ic, from Ua.
std::vector<double> Angles(const Quantities& output) {
    // Each phi is relative to its own phase voltage, so the voltage's angle is added for Ib and
    // Ic: 240 and 150 make 390, which wraps to 30.
    return {output.angle_ub, output.angle_uc, output.phi[0], std::fmod(output.angle_ub + output.phi[1], 360),
            std::fmod(output.angle_uc + output.phi[2], 360)};
}

template <class T>
T OfOrder(const std::map<int, T>& values, int order) {
    return values.contains(order) ? values.at(order) : T{};
}

}  // namespace

Bytes Qk8622b::Answer(const Bytes& request) {
    // Compared once after the whole request, so several range commands sent together give one
    // entry, and a repeated setting gives none.
    const Ranges before = ranges;
    Bytes reply;
    for (const Bytes& body : A3Bodies(request)) reply += Serve(body);
    if (ranges != before) range_changes.push_back({ranges, Seconds()});
    return reply;
}

Bytes Qk8622b::Serve(const Bytes& body) {
    // Text must be recognised before the first byte is taken as a command number. Text replies
    // still go out in a binary frame.
    if (body.starts_with("READ:") || body.starts_with("SET:")) {
        return knows_text ? A3Frame(ServeText(body)) : "";
    }

    const int command = static_cast<int>(Number(body, 0));
    Bytes reply;
    switch (command) {
        case 0xA0:
            // One request brings seven frames, in this order; each part takes the source's output
            // anew.
            for (const int part : {0xF6, 0xF1, 0xF2, 0xF3, 0xF0, 0xF4, 0xF5}) reply += Measurement(part);
            return reply;
        case 0xC0:
        case 0xC1:
        // Range settings get no reply.
        case 0xCB: SetRanges(body); return {};
        case 0xCC:
        case 0xCD:
        case 0xCE: return HarmonicContent(body);
        case 0xE4: return RangeReport();
        case 0xF8: return HarmonicPowers(body);
        default: return Measurement(command);
    }
}

Bytes Qk8622b::Measurement(int command) const {
    const Quantities output = source_.Output();
    const auto& [ua, ub, uc] = output.u;
    const auto& [ia, ib, ic] = output.i;
    switch (command) {
        case 0xF0: return A3Measurement(command, {output.frequency});
        case 0xF1: return A3Measurement(command, Active(output));
        case 0xF2: return A3Measurement(command, Reactive(output));
        case 0xF3: return A3Measurement(command, Apparent(output));
        case 0xF4: return A3Measurement(command, PowerFactors(output));
        case 0xF5: return A3Measurement(command, Angles(output));
        case 0xF6: return A3Measurement(command, {ua, ub, uc, ia, ib, ic, ua, ub, uc});
        default: return {};
    }
}

Bytes Qk8622b::RangeReport() const {
    // There is room for one voltage and one current range, so the largest of the three phases is
    // reported. 480 V is sent as the digits 048000, in hundredths of a volt, and 100 A as 100000,
    // in milliamperes.
    return A3Frame(Hex("E4") + Field(ranges.phase_mode) + Bcd(std::ranges::max(ranges.u) * 100, 3) +
                   Bcd(std::ranges::max(ranges.i) * 1000, 3));
}

// The request counts the channels Ua, Ub, Uc, Ia, Ib, Ic; the records count them Ua, Ia, Ub, Ib, Uc, Ic.
Bytes Qk8622b::HarmonicContent(const Bytes& body) const {
    constexpr std::size_t kMostRecords = 42;
    Bytes records;
    // A group is a channel, a count and that many orders, so the step is the count plus 2.
    for (std::size_t group = 1; group + 1 < body.size(); group += 2 + Number(body, group + 1)) {
        const std::size_t phase = Number(body, group) % 3;
        const bool is_current = Number(body, group) >= 3;
        for (const unsigned char order : body.substr(group + 2, Number(body, group + 1))) {
            const Harmonic harmonic = OfOrder((is_current ? i_harmonics : u_harmonics)[phase], order);
            // Channel 4 of the request is Ib: phase 1 and a current, hence record number 2 * 1 + 1
            // = 3. Angle and percentage follow in hundredths.
            records += Field(2 * phase + is_current) + Field(order) +
                       Field(std::llround(harmonic.angle * 100), 2) +
                       Field(std::llround(harmonic.percent * 100), 2);
        }
    }
    // A record is 6 bytes long, so whatever comes after the first 252 bytes of records is dropped.
    return A3Frame(body.substr(0, 1) + records.substr(0, 6 * kMostRecords));
}

// F8 07, 08 or 09: the orders 1 to 99 of one phase, in three segments.
Bytes Qk8622b::HarmonicPowers(const Bytes& body) const {
    constexpr int kOrdersPerSegment = 33;
    if (body.size() != 2 || Number(body, 1) < 7 || Number(body, 1) > 9) return {};
    Bytes reply;
    // The segments begin at the orders 1, 34 and 67. Each repeats the two request bytes and adds
    // 33 entries of 4 bytes, 134 bytes in all, so an order without a value still takes its place
    // as 0.
    for (int first = 1; first < 100; first += kOrdersPerSegment) {
        Bytes segment = body;
        for (int order = first; order < first + kOrdersPerSegment; ++order) {
            segment += Bcd(order, 1) + Bcd(OfOrder(harmonic_watts[Number(body, 1) - 7], order) * 100, 3);
        }
        reply += A3Frame(segment);
    }
    return reply;
}

void Qk8622b::SetRanges(const Bytes& body) {
    // From the number in the request to the meter's own: 2 is stored as 4, three-wire active. A
    // number not listed leaves the mode as it was.
    const std::map<std::uint32_t, int> phase_modes{{1, 0}, {2, 4}, {3, 6}, {5, 2}, {6, 1}, {7, 5}};
    const std::uint32_t command = Number(body, 0);
    if (command == 0xC0 && body.ends_with(Hex("00 01")) && phase_modes.contains(Number(body, 1))) {
        ranges.phase_mode = phase_modes.at(Number(body, 1));
    }
    // Eleven bytes are the command, one byte that is not read here, and three codes of 3 bytes. A
    // body of another length changes no range.
    for (std::size_t phase = 0; phase < 3 && body.size() == 11; ++phase) {
        const double code = FromBcd(body.substr(2 + 3 * phase, 3));
        if (command == 0xC1) ranges.u[phase] = code / 100;
        if (command == 0xCB) ranges.i[phase] = code / 1000;
    }
}

std::string Qk8622b::ServeText(const std::string& command) {
    const bool is_read = command.starts_with("READ:");
    std::string reply = is_read ? "READ:" : "SET:OK;";
    for (const std::string& item : Split(command.substr(command.find(':') + 1), ';')) {
        const std::string key = item.substr(0, item.find('='));
        if (!is_read) SetValue(key, item.substr(item.find('=') + 1));
        // A key that gives no value is left out of the reply, whereas a SET is answered with OK
        // whatever its keys are.
        if (is_read && !ReadValue(key).empty()) reply += key + '=' + ReadValue(key) + ';';
    }
    return reply;
}

std::string Qk8622b::ReadValue(const std::string& key) const {
    std::ostringstream value;
    if (key == "CONSTANT") value << constants;
    if (key == "PHASEMODE") value << ranges.phase_mode;
    if (key == "STALL") {
        // The value has eight fields, with a 1 ahead of each group of three. SetValue takes the
        // same layout and skips the fields 0 and 4.
        value << "1," << ranges.u[0] << ',' << ranges.u[1] << ',' << ranges.u[2];
        value << ",1," << ranges.i[0] << ',' << ranges.i[1] << ',' << ranges.i[2];
    }
    return value.str();
}

void Qk8622b::SetValue(const std::string& key, const std::string& value) {
    const std::vector<std::string> fields = Split(value, ',');
    if (key == "APP" && fields.size() == 3) {
        // The second field adds 4 and the third adds 1 or 3, so "2" followed by "3" gives mode 7.
        ranges.phase_mode = (fields[1] == "2" ? 4 : 0) + (fields[2] == "2" ? 1 : fields[2] == "3" ? 3 : 0);
    }
    for (std::size_t phase = 0; phase < 3 && key == "STALL" && fields.size() == 8; ++phase) {
        ranges.u[phase] = std::strtod(fields[1 + phase].c_str(), nullptr);
        ranges.i[phase] = std::strtod(fields[5 + phase].c_str(), nullptr);
    }
}

}  // namespace sim
