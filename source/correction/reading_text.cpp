/*
 * Turns readings into comma-separated text with fixed decimals, three for volts and five for
 * amperes, through one helper that keeps the layout of meter and coil voltages the same.
 */
#include "source/correction/reading_text.h"

#include <initializer_list>

#include "foundation/text/text.h"
#include "foundation/text/value_list.h"

namespace qkcom {
namespace {

std::string WithAmps(std::initializer_list<double> volts, const Power_Data& reading) {
    ValueList list;
    list.Add("0.000", volts);
    list.Add("0.00000", {reading.Ia, reading.Ib, reading.Ic});
    return list.Joined();
}

}  // namespace

std::string VoltsAndAmpsText(const Power_Data& reading) {
    return WithAmps({reading.Ua, reading.Ub, reading.Uc}, reading);
}

std::string CoilVoltsAndAmpsText(const Power_Data& reading) {
    return WithAmps({reading.U2a, reading.U2b, reading.U2c}, reading);
}

std::string ReadingText(const Power_Data& reading) {
    ValueList angles;
    angles.Add("0.00000", {reading.PhiA, reading.PhiB, reading.PhiC, reading.AngUb, reading.AngUc});
    // The angles are a list of their own, so the comma between the two parts is added here.
    return Cat(VoltsAndAmpsText(reading), ',', angles.Joined());
}

}  // namespace qkcom
