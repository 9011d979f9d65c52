#include "foundation/files/log_thread.h"

#include <utility>

namespace qkcom {

TLogThread::TLogThread(const std::filesystem::path& file, std::size_t max_count)
    : max_count_(max_count), stream_(file, std::ios::binary | std::ios::app), thread_([this] { Run(); }) {}

bool TLogThread::AddLog(std::string line) {
    const std::scoped_lock lock{queue_lock_};
    if (queue_.size() >= max_count_) return false;
    queue_.push_back(std::move(line));
    return true;
}

void TLogThread::Run() {
    constexpr std::chrono::milliseconds kSpareWhenIdle{10};
    while (!stop_) {
        if (const std::string line = TakeOldest(); line.empty()) {
            platform::Pause(0, kSpareWhenIdle);
        } else {
            stream_.clear();  // A disk that was full may have room again.
            stream_ << line << std::flush;
            platform::Pause();
        }
    }
}

std::string TLogThread::TakeOldest() {
    const std::scoped_lock lock{queue_lock_};
    if (queue_.empty()) return {};
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    return line;
}

}  // namespace qkcom
