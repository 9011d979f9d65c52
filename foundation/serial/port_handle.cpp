#include "foundation/serial/port_handle.h"

#include <mutex>
#include <vector>

#include "foundation/state/library_state.h"

namespace qkcom {

struct PortHandle::InUse {
    std::mutex lock;
    std::vector<std::weak_ptr<Shared>> all;
};

PortHandle::PortHandle(platform::Handle value) {
    if (value == 0) return;
    auto& in_use = LibraryState<InUse>();
    const std::scoped_lock lock{in_use.lock};
    std::erase_if(in_use.all, [](const auto& handle) { return handle.expired(); });
    for (const auto& handle : in_use.all) {
        shared_ = handle.lock();
        if (Value() == value) return;
    }
    shared_ = std::make_shared<Shared>();
    shared_->value = value;
    in_use.all.push_back(shared_);
}

void PortHandle::Close() const {
    const platform::Handle value = shared_ ? shared_->value.exchange(0) : 0;
    if (value != 0) platform::ClosePort(value);
}

void PortHandle::AddRepliesAwaited(int count) const {
    if (shared_) shared_->replies_awaited += count;
}

}  // namespace qkcom
