#include "source/correction/reading_text.h"

#include <initializer_list>
#include <vector>

#include "foundation/text/text.h"

namespace qkcom {
namespace {

std::string Listed(std::string_view mask, std::initializer_list<double> values) {
    std::vector<std::string> items;
    for (const double value : values) items.push_back(FormatFloat(mask, value));
    return Join(items);
}

std::string WithAmps(std::initializer_list<double> volts, const Power_Data& reading) {
    return Cat(Listed("0.000", volts), ',', Listed("0.00000", {reading.Ia, reading.Ib, reading.Ic}));
}

}  // namespace

std::string VoltsAndAmpsText(const Power_Data& reading) {
    return WithAmps({reading.Ua, reading.Ub, reading.Uc}, reading);
}

std::string CoilVoltsAndAmpsText(const Power_Data& reading) {
    return WithAmps({reading.U2a, reading.U2b, reading.U2c}, reading);
}

std::string ReadingText(const Power_Data& reading) {
    return Cat(VoltsAndAmpsText(reading), ',',
               Listed("0.00000", {reading.PhiA, reading.PhiB, reading.PhiC, reading.AngUb, reading.AngUc}));
}

}  // namespace qkcom
