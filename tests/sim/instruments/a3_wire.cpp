/*
 * Builds and checks frames whose length byte counts the body and the sum. A3Bodies checks by
 * building the frame again with A3Frame, so the two cannot disagree about the format.
 */
#include "tests/sim/instruments/a3_wire.h"

#include <cmath>

namespace sim {
namespace {

constexpr int kFrequencyCommand = 0xF0;

// Sign of the exponent, exponent, sign, and seven digits in millionths: 220 is 02 02 20 00 00.
Bytes TenDigits(double value) {
    int exponent = -9;
    // Takes the smallest exponent whose rounded mantissa fits seven digits: -0.5 gets exponent -1
    // and 5000000, hence 11 15 00 00 00.
    const auto mantissa = [&] { return std::round(std::abs(value) * std::pow(10, 6 - exponent)); };
    while (exponent < 9 && mantissa() > 9999999) ++exponent;
    return Hex((exponent < 0 ? "1" : "0") + std::to_string(std::abs(exponent)) + (value < 0 ? "1" : "0") +
               Digits(mantissa(), 7));
}

}  // namespace

Bytes A3Frame(std::string_view body, int head) {
    return Field(head) + Field(1) + Field(body.size() + 1) + Bytes{body} + Sum(body);
}

std::vector<Bytes> A3Bodies(std::string_view bytes, int head) {
    std::vector<Bytes> bodies;
    while (bytes.size() >= 5 && Number(bytes, 2) >= 2) {
        const Bytes body{bytes.substr(3, Number(bytes, 2) - 1)};
        // One comparison covers head, length and sum. If the length promises more than there is,
        // the shortened body yields another length byte and the loop ends.
        if (!bytes.starts_with(A3Frame(body, head))) break;
        bodies.push_back(body);
        bytes.remove_prefix(body.size() + 4);
    }
    return bodies;
}

Bytes A3Measurement(int command, const std::vector<double>& values) {
    Bytes body = Field(command);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values are numbered from 0x11 on, except in the answer to this one command.
        if (command != kFrequencyCommand) body += Field(0x11 + i);
        body += TenDigits(values[i]);
    }
    return A3Frame(body);
}

}  // namespace sim
