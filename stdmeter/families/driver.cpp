#include "stdmeter/families/driver.h"

#include "foundation/text/text.h"
#include "stdmeter/constants.h"
#include "stdmeter/meter_state.h"

namespace qkcom {

double ApplyReviseScale(double value) { return InLowCurrentMode() ? value / Meter().ReviseScale : value; }

void ValueList::Add(std::string_view mask, double value) { AddText(FormatFloat(mask, value)); }

void ValueList::Add(std::string_view mask, std::initializer_list<double> values) {
    for (const double value : values) Add(mask, value);
}

std::string ValueList::Joined() const { return Join(items_); }

std::string ValueList::Terminated() const { return items_.empty() ? "" : Joined() + ','; }

}  // namespace qkcom
