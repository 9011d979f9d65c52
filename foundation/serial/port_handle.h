// An open port. Closing one copy closes them all: a call that waited while a nested call closed its port
// finds it closed, instead of writing to whatever the system has given that handle to since.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qkcom {

class PortHandle {
public:
    // Who closes the port when the library has no more use for it: a host keeps its own.
    enum class Owner { Host, Library };

    PortHandle() = default;

    // From the system or from the host. It joins the copies that exist of that handle already; a handle that
    // the library has just opened is the library's, whatever a stale copy said.
    explicit PortHandle(platform::Handle value, Owner owner = Owner::Host);

    // 0 once closed.
    platform::Handle Value() const { return shared_ ? shared_->value.load() : 0; }
    explicit operator bool() const { return Value() != 0; }
    bool IsLibrarys() const { return shared_ && shared_->owner == Owner::Library; }

    // The baud rate that the library last gave the line, 0 while it has given none (a host's port).
    int Baud() const { return shared_ ? shared_->baud.load() : 0; }
    void NoteBaud(int baud) const;

    // What is queued, up to `limit` bytes; and one write. Neither waits for the device. A closed port has
    // nothing and takes nothing.
    std::string Read(std::size_t limit) const;
    bool Write(std::string_view bytes) const;

    // When the last write will have crossed the line, its characters at the line's rate behind those still
    // on their way. A device hears a request only then, so its time to answer starts then.
    std::chrono::nanoseconds SentUntil() const;

    // Only this closes the port: a handle may belong to the host, which keeps it between calls.
    void Close() const;

    // By Modbus requests on this port. Whoever finds any has interrupted their wait, and may get their
    // replies.
    int RepliesAwaited() const { return shared_ ? shared_->replies_awaited.load() : 0; }
    void AddRepliesAwaited(int count) const;

    // Runs the host's messages. A host call that they run may give a port the rate of its own device; the
    // call that waits gets each of its ports back at the rate it had given them, or its next try would go
    // out at a rate that its device does not hear.
    static void RunHostCalls();

    // The host has given the port new settings: the rate they hold is the port's, and a wait that this call
    // runs inside gives back no rate that it replaced.
    void KeepBaud() const;

private:
    struct Shared {
        std::mutex in_driver;  // the host may close a port while its probe is reading it
        std::atomic<platform::Handle> value = 0;
        std::atomic<int> replies_awaited = 0;
        std::atomic<int> baud = 0;
        std::atomic<std::chrono::nanoseconds> sent_until{};
        std::atomic<Owner> owner = Owner::Host;
    };
    struct InUse;

    std::shared_ptr<Shared> shared_;
};

}  // namespace qkcom
