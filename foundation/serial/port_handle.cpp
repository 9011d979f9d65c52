#include "foundation/serial/port_handle.h"

#include <mutex>
#include <vector>

#include "foundation/state/library_state.h"

namespace qkcom {

struct PortHandle::InUse {
    std::mutex lock;
    std::vector<std::weak_ptr<Shared>> all;
};

PortHandle::PortHandle(platform::Handle value, Owner owner) {
    if (value == 0) return;
    auto& in_use = LibraryState<InUse>();
    const std::scoped_lock lock{in_use.lock};
    std::erase_if(in_use.all, [](const auto& handle) { return handle.expired(); });
    const auto joined = [&] {
        for (const auto& handle : in_use.all) {
            shared_ = handle.lock();
            if (Value() == value) return true;
        }
        return false;
    };
    if (!joined()) {
        shared_ = std::make_shared<Shared>();
        shared_->value = value;
        in_use.all.push_back(shared_);
    }
    if (owner == Owner::Library) shared_->owner = owner;
}

std::string PortHandle::Read(std::size_t limit) const {
    if (!shared_) return {};
    const std::scoped_lock lock{shared_->in_driver};
    return *this ? platform::ReadPort(Value(), limit) : "";
}

bool PortHandle::Write(std::string_view bytes) const {
    if (!shared_) return false;
    const std::scoped_lock lock{shared_->in_driver};
    return *this && platform::WritePort(Value(), bytes);
}

void PortHandle::Close() const {
    if (!shared_) return;
    const std::scoped_lock lock{shared_->in_driver};
    if (*this) platform::ClosePort(shared_->value.exchange(0));
}

void PortHandle::NoteBaud(int baud) const {
    if (shared_) shared_->baud = baud;
}

void PortHandle::AddRepliesAwaited(int count) const {
    if (shared_) shared_->replies_awaited += count;
}

}  // namespace qkcom
