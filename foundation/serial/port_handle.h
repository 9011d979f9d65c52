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
    platform::Handle Value() const { return value_ ? value_->load() : 0; }
    explicit operator bool() const { return Value() != 0; }

    // Only this closes the port: a handle may belong to the host, which keeps it between calls.
    void Close() const;

private:
    std::shared_ptr<std::atomic<platform::Handle>> value_;
};

}  // namespace qkcom
