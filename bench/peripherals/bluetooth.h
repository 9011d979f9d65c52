// What the commands of the bluetooth test module and of the DL/T 645 bluetooth unit have in common.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/exports/boundary.h"
#include "foundation/serial/frame_rules.h"
#include "foundation/serial/port_handle.h"
#include "foundation/serial/receive.h"

namespace qkcom {

// The characters of a meter address, and of a MAC without its colons.
inline constexpr std::size_t kBtAddressLength = 12;

inline constexpr char kBtOpenFailed[] = "open port failed";

struct BtOutcome {
    bool Ok;
    std::string Message;
};

inline BtOutcome BtFailure(std::string message) { return {false, std::move(message)}; }

// One frame and its reply, both as hex text. It keeps the reply for the message about a failed conversion.
class BtExchange {
public:
    // The failure text of HexStrRecvQZ when no whole reply came. A reply that is not `answers` is passed
    // over.
    const std::string& Ask(const PortHandle& port, std::string_view frame, double idle_seconds,
                           FrameRule rule, const Answers& answers = {});

    const std::string& Reply() const { return reply_; }

private:
    std::string reply_;
};

// The body of a command export: runs `command` and hands its message to the host.
qk_bool RunBtCommand(char** message, const std::function<BtOutcome(BtExchange&)>& command);

// Empty unless `mac` has 12 characters, the last ten of them hex digits.
std::string MacToAddress(std::string_view mac);

}  // namespace qkcom
