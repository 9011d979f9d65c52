// The thread that writes the log file, so that a slow disk never stretches a device's time-out.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace qkcom {

class TLogThread {
public:
    // Appends to `file`; without it, lines are dropped.
    TLogThread(const std::filesystem::path& file, std::size_t max_count);

    // Lines still waiting are not written.
    ~TLogThread() { stop_ = true; }

    // False when `max_count` lines are waiting: this one is dropped.
    bool AddLog(std::string line);

private:
    void Run();
    std::string TakeOldest();

    const std::size_t max_count_;
    std::mutex queue_lock_;
    std::deque<std::string> queue_;
    std::ofstream stream_;
    std::atomic<bool> stop_ = false;
    platform::Thread thread_;  // last, so that it starts after and ends before all it uses
};

}  // namespace qkcom
