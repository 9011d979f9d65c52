#include "foundation/serial/port_handle.h"

#include <mutex>
#include <vector>

#include "foundation/state/library_state.h"

namespace qkcom {
namespace {

struct HandlesInUse {
    std::mutex lock;
    std::vector<std::weak_ptr<std::atomic<platform::Handle>>> all;
};

}  // namespace

PortHandle::PortHandle(platform::Handle value) {
    if (value == 0) return;
    auto& in_use = LibraryState<HandlesInUse>();
    const std::scoped_lock lock{in_use.lock};
    std::erase_if(in_use.all, [](const auto& handle) { return handle.expired(); });
    for (const auto& handle : in_use.all) {
        value_ = handle.lock();
        if (Value() == value) return;
    }
    value_ = std::make_shared<std::atomic<platform::Handle>>(value);
    in_use.all.push_back(value_);
}

void PortHandle::Close() const {
    if (const platform::Handle value = value_ ? value_->exchange(0) : 0; value != 0)
        platform::ClosePort(value);
}

}  // namespace qkcom
