// An open port. Closing one copy closes them all: a call that waited while a nested call closed its port
// finds it closed, instead of writing to whatever the system has given that handle to since.
#pragma once

#include <atomic>
#include <memory>

#include "platform/platform.h"

namespace qkcom {

class PortHandle {
public:
    PortHandle() = default;

    // From the system or from the host. It joins the copies that exist of that handle already.
    explicit PortHandle(platform::Handle value);

    // 0 once closed.
    platform::Handle Value() const { return shared_ ? shared_->value.load() : 0; }
    explicit operator bool() const { return Value() != 0; }

    // Only this closes the port: a handle may belong to the host, which keeps it between calls.
    void Close() const;

    // By Modbus requests on this port. Whoever finds any has interrupted their wait, and may get their
    // replies.
    int RepliesAwaited() const { return shared_ ? shared_->replies_awaited.load() : 0; }
    void AddRepliesAwaited(int count) const;

private:
    struct Shared {
        std::atomic<platform::Handle> value = 0;
        std::atomic<int> replies_awaited = 0;
    };
    struct InUse;

    std::shared_ptr<Shared> shared_;
};

}  // namespace qkcom
