#include "foundation/serial/port_handle.h"

#include <algorithm>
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
    if (!*this) return false;
    const std::chrono::nanoseconds start = std::max(platform::Now(), shared_->sent_until.load());
    if (!platform::WritePort(Value(), bytes)) return false;
    shared_->sent_until = start + static_cast<std::int64_t>(bytes.size()) * platform::CharacterTime(Value());
    return true;
}

std::chrono::nanoseconds PortHandle::SentUntil() const {
    return shared_ ? shared_->sent_until.load() : std::chrono::nanoseconds{};
}

void PortHandle::Close() const {
    if (!shared_) return;
    const std::scoped_lock lock{shared_->in_driver};
    if (*this) platform::ClosePort(shared_->value.exchange(0));
}

namespace {

// The rates that host calls gave ports while this thread ran them inside a wait, with those they replaced.
struct RateChange {
    PortHandle port;
    platform::Handle value;
    int before;
};

struct RateJournal {
    std::vector<RateChange> changes;
    RateJournal* outer;
};

// Only a plain pointer is thread-local: one with a destructor would need the thread runtime that the DLL
// leaves out.
thread_local RateJournal* rate_journal = nullptr;

}  // namespace

void PortHandle::NoteBaud(int baud) const {
    if (!shared_) return;
    const int before = shared_->baud.exchange(baud);
    if (rate_journal && before != baud) rate_journal->changes.push_back({*this, Value(), before});
}

void PortHandle::RunHostCalls() {
    RateJournal journal{{}, rate_journal};
    rate_journal = &journal;
    struct Leave {
        RateJournal& journal;
        ~Leave() { rate_journal = journal.outer; }
    };
    {
        const Leave leave{journal};
        platform::PumpMessages();
    }
    // A port's first change holds the rate that the waiting call had given it.
    const auto& changes = journal.changes;
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        Shared& port = *change->port.shared_;
        const auto earlier = [&](const RateChange& other) {
            return other.port.shared_ == change->port.shared_;
        };
        if (std::any_of(changes.begin(), change, earlier) || change->before == 0) continue;
        const std::scoped_lock lock{port.in_driver};
        if (port.value == change->value && port.baud != change->before &&
            platform::ChangeBaudRate(change->value, change->before)) {
            port.baud = change->before;
        }
    }
}

void PortHandle::KeepBaud() const {
    for (RateJournal* journal = rate_journal; journal; journal = journal->outer) {
        std::erase_if(journal->changes,
                      [&](const RateChange& change) { return change.port.shared_ == shared_; });
    }
}

void PortHandle::AddRepliesAwaited(int count) const {
    if (shared_) shared_->replies_awaited += count;
}

}  // namespace qkcom
