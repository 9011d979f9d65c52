// Numbers the host's calls, those nested in another's wait included. A step that costs seconds on a dead
// line, such as asking the source what it is, is then taken at most once in a call.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace qkcom {

class HostCall {
public:
    HostCall() : outer_(std::exchange(current_, ++issued_)) {}
    ~HostCall() { current_ = outer_; }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    // The call under way on this thread; 0 outside any.
    static std::uint64_t Current() { return current_; }

private:
    inline static std::atomic<std::uint64_t> issued_ = 0;
    inline static thread_local std::uint64_t current_ = 0;
    std::uint64_t outer_;
};

}  // namespace qkcom
