// From a meter's raw reply to the comma-separated list that the host gets.
#pragma once

#include <string>
#include <string_view>

#include "stdmeter/families/driver.h"

namespace qkcom {

// The decoder's list; "RECV_BAD" for a failed read and for a reply that the decoder cannot handle. Never
// throws: a conversion that fails is logged under `exception_tag`.
std::string DecodeReply(Decoder* decoder, const std::string& reply,
                        std::string_view exception_tag = "exception");

// A source of generation 1 measures by itself. "voltage,current,angle" from its registers, or "RECV_BAD".
std::string ReadSourceMeasuringBlock(const PortHandle& source);

// The register block of the meter built into newer sources: 19 values, each followed by ",".
Decoder DecodeStdMeter_Independent;

}  // namespace qkcom
