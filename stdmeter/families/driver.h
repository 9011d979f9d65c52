// What a family of standard meters provides: a reader, a decoder and a range setter. Each family has a file
// in this folder and a row in stdmeter/driver_table.cpp.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/serial/port_registry.h"
#include "foundation/state/power_data.h"

namespace qkcom {

struct ReadRequest {
    std::string model;  // canonical
    PortHandle port;
    bool h_model =
        false;  // spelt as an "H" model, which writes the numbers of a single-phase reply otherwise

    // Where the reading goes, in volts, amperes and degrees; null when only the reply is wanted. It is a copy
    // of the real record, which takes it over only after a good reply.
    Power_Data* record = nullptr;

    // The meter's entry when ReadStdMeter reads for the library; null when ReadStdMeterTo reads for a caller.
    TSerialPort* entry = nullptr;

    bool ForLibrary() const { return entry != nullptr; }
};

// The raw reply. A text that contains "RECV_BAD", or an exception, is a failed read.
using Reader = std::string(const ReadRequest& request);

// The host's result list for a raw reply, which is never "RECV_BAD". For a reply that it cannot handle a
// decoder throws, or gives "RECV_BAD" or an empty text.
using Decoder = std::string(const std::string& reply);

// Sets the wiring mode, and the ranges that carry this voltage and current, in the meter of StdMeterModel.
using RangeSetter = bool(const PortHandle& port, int wiring, double volts, double amperes);

// For meters that have nothing to set.
inline bool NoRangesToSet(const PortHandle&, int, double, double) { return true; }

}  // namespace qkcom
