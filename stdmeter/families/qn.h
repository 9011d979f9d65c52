// The default family: the three-phase QN8626 and the single-phase QN8424. They speak ASCII:
//
//     "DT0" CR   a reading      "SA0030220000B0030220000...;"
//     "UB1" CR   a range        "UBACK;"
#pragma once

#include <string>
#include <string_view>

#include "foundation/serial/wait.h"
#include "stdmeter/families/driver.h"

namespace qkcom {

// The replies to "DT0".
inline constexpr std::size_t kQnThreePhaseLength = 316;
inline constexpr std::size_t kQnSinglePhaseLength = 140;

// They send a command with its CR and receive its reply, which may be of another length; "RECV_BAD" for none.
// A reply that shows it answers another command, a reading or an acknowledgement that came late, is passed
// over within the wait.
std::string AskQn(const PortHandle& port, std::string_view command, std::size_t reply_length);
std::string AskQnUntilAnswered(const PortHandle& port, std::string_view command, std::size_t reply_length,
                               Tries tries);

// Sends a setting, two letters and its code, and tells whether the meter acknowledged it: the letters and
// "ACK;", as "MSACK;" for "MS1". An answer that the line damaged or cut short is no acknowledgement.
bool AskQnAcknowledged(const PortHandle& port, std::string_view command);

bool IsSinglePhaseQn(std::string_view model);

Reader ReadStdMeter_QN8626;
RangeSetter SetStdMeterRange_QN8626;

// 28 values for a three-phase reply, 7 for a single-phase one of a plain or an "H" model. Empty for a reply
// of another length.
Decoder DecodeStdMeter_QN8626;
Decoder DecodeStdMeter_QN84;
Decoder DecodeStdMeter_QN84H;

// What follows "MS" for a wiring mode; empty for a model that is no QN meter.
std::string QN8626_WiringCode(int wiring, std::string_view model);

// What follows "UB" and "IB" for a value; the latter is empty for a model that has no current table.
std::string QN8626_VoltageRangeCode(double volts);
std::string QN8626_CurrentRangeCode(double amperes, std::string_view model);

// Sends "MS" and the code, up to three times. Once acknowledged, the code is StdMeterWiringCode.
bool RestoreQnWiring(const PortHandle& port, std::string code);

}  // namespace qkcom
