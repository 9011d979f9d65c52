// The text commands of the QK8622B and the QK8244. Command and answer each travel as the body of one frame:
//
//     A3 01 11 "READ:CONSTANT=?;" sum
//     A3 01 20 "READ:CONSTANT=1000000,20000000;" sum
#pragma once

#include <string>
#include <string_view>

namespace qkcom {

struct TextAnswer {
    std::string Reply;
    std::string Err;  // why there is no reply, where that is known

    // False also for a bare "READ" or "SET:", with which the meter answers a command it does not know.
    explicit operator bool() const;
};

// Up to three tries on COM`port_no`, which is opened or switched to 9600 baud for it.
TextAnswer StdMeterCmdAsc(std::string_view command, int port_no);

// The same on the port of the main standard meter; nothing is sent when there is none.
TextAnswer StdMeterCmdAsc1(std::string_view command);

// StdMeterCmdAsc1 with the head A4 01, for the QK8244.
TextAnswer StdMeterCmdAsc2(std::string_view command);

}  // namespace qkcom
