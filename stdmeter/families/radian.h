// The RD-31 and RX-30. Frames are hex text; the low four bits of a reply's first byte give its type:
//
//     A6  2E  00 04  00 01 FF FD  02 D5       head, command, length, data, 16-bit sum: "send block 1"
//     A6  2E  00 10  02 20 00 00 ...  sum     four device floats, here Ia = 5
//     A3  1D  00 C0                           an acknowledgement has no length
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stdmeter/families/driver.h"

namespace qkcom {

// The reply is the data of eight blocks; for a record it is that of three, which the decoder does not take.
// A read fails when any block is missing. The RX-30 then starts over, up to three passes in all.
Reader ReadStdMeter_RD31;
Reader ReadStdMeter_RX30;

// The 28 standard values, for both meters.
Decoder DecodeStdMeter_RD31;

// They set the wiring and the pulse output, whatever the meter answers. It chooses its ranges itself.
RangeSetter SetStdMeterRange_RD31;
RangeSetter SetStdMeterRange_RX30;

inline constexpr int kRadianFailure = -1;

struct RadianAnswer {
    int result = kRadianFailure;  // 0, or the meter's error code
    std::string reply;            // the last one, whole
    std::string data;
};

// Any frame, with up to three tries. Nothing is sent for a payload that is not whole bytes of hex text.
RadianAnswer RadianExchange(const PortHandle& port, std::uint8_t head, std::uint8_t command,
                            std::string_view payload);

}  // namespace qkcom
