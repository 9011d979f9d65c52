/*
 * Stands in for the operating system behind the library's platform functions: ports are simulated
 * lines, time is a counter and host messages are a queue ordered by due time. A handle leads
 * through `WithLine` to its line, where writes and reads end; `Pause` moves the clock that decides
 * when replies and messages are due. Port and file handles come from one counter, and the use of
 * one that is not open is counted. `ResetMachine` replaces all this state, so it belongs before
 * the ports are opened.
 */
#include "tests/sim/platform.h"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

using qkcom::platform::Handle;

// Ticks when all threads that take part are pausing.
class VirtualClock {
public:
    std::int64_t Milliseconds() const { return milliseconds_; }
    void Reset() { milliseconds_ = 0; }

    void Pause() {
        std::unique_lock lock{lock_};
        const std::int64_t before = milliseconds_;
        ++pausing_;
        TickIfAllPause();
        // Waits for the change of time and not for the signal alone, which may come spuriously;
        // the last thread to arrive has ticked already and passes straight through.
        ticked_.wait(lock, [&] { return milliseconds_ != before; });
    }

    void AddThreads(int count) {
        const std::scoped_lock lock{lock_};
        threads_ += count;
        TickIfAllPause();
    }

private:
    void TickIfAllPause() {
        // Without the test for 0 the clock would tick with nobody pausing: when a thread ends
        // while its destructor waits, `threads_` falls from 1 to 0, and 0 pausing would be enough.
        if (pausing_ == 0 || pausing_ < threads_) return;
        pausing_ = 0;
        ++milliseconds_;
        ticked_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable ticked_;
    std::atomic<std::int64_t> milliseconds_ = 0;
    int threads_ = 1;
    int pausing_ = 0;
};

struct Machine {
    std::filesystem::path folder;
    std::map<int, sim::Line> lines;
    std::map<Handle, sim::Line*> open_ports;
    Handle next_handle = 100;
    int stale_handle_uses = 0;
    std::multimap<std::int64_t, std::function<void()>> messages;
    std::map<Handle, std::filesystem::path> file_locks;
    std::thread::id host_thread = std::this_thread::get_id();
};

VirtualClock virtual_clock;
Machine machine;
std::mutex ports_lock;

// The result of `use` for the line behind a handle; the default for a handle that is not open.
template <class Use>
auto WithLine(Handle port, Use use) -> decltype(use(std::declval<sim::Line&>())) {
    // Held while `use` runs, so `use` must not come back here: the mutex is not recursive, and
    // whatever an instrument does in `Answer` runs under it too.
    const std::scoped_lock lock{ports_lock};
    const auto found = machine.open_ports.find(port);
    if (found != machine.open_ports.end()) return use(*found->second);
    ++machine.stale_handle_uses;
    return {};
}

}  // namespace

namespace sim {

void ResetMachine(const std::filesystem::path& folder) {
    machine = Machine{};
    machine.folder = folder;
    virtual_clock.Reset();
}

// A map keeps its nodes in place, so the pointers in `open_ports` hold when further lines are
// added.
Line& Com(int number) { return machine.lines[number]; }

void Post(double delay, std::function<void()> call) {
    const auto due = std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>{delay});
    // Equal keys keep the order of insertion in a multimap, so messages due in the same
    // millisecond run as posted.
    machine.messages.emplace(virtual_clock.Milliseconds() + due.count(), std::move(call));
}

int StaleHandleUses() { return machine.stale_handle_uses; }

}  // namespace sim

namespace qkcom::platform {

std::vector<std::string> ListPorts() {
    std::vector<std::string> names;
    for (const auto& [number, line] : machine.lines) names.push_back("COM" + std::to_string(number));
    return names;
}

Handle OpenPort(int number) {
    const std::scoped_lock lock{ports_lock};
    const auto found = machine.lines.find(number);
    if (found == machine.lines.end() || found->second.is_open || found->second.unplugged) return 0;
    found->second.is_open = true;
    ++found->second.times_opened;
    machine.open_ports[++machine.next_handle] = &found->second;
    return machine.next_handle;
}

void ClosePort(Handle port) {
    WithLine(port, [&](sim::Line& line) {
        line.is_open = false;
        // The count is returned because `WithLine` ends in `return {}`, which a void result does
        // not allow.
        return machine.open_ports.erase(port);
    });
}

bool ConfigurePort(Handle port, const LineSettings& settings) {
    return WithLine(port, [&](sim::Line& line) {
        if (line.unplugged || line.refuses_settings) return false;
        line.settings = settings;
        return true;
    });
}

std::optional<int> BaudRate(Handle port) {
    return WithLine(port, [](sim::Line& line) {
        return line.unplugged ? std::nullopt : std::optional{line.settings.baud};
    });
}

bool ChangeBaudRate(Handle port, int baud) {
    // Reads and writes in two separate calls, since the lock cannot be taken twice; a handle that
    // is not open counts twice.
    LineSettings settings = WithLine(port, [](sim::Line& line) { return line.settings; });
    settings.baud = baud;
    return ConfigurePort(port, settings);
}

bool WritePort(Handle port, std::string_view bytes) {
    return WithLine(port, [&](sim::Line& line) { return line.Write(sim::Bytes{bytes}); });
}

std::chrono::nanoseconds CharacterTime(Handle port) {
    const double seconds = WithLine(port, [](sim::Line& line) { return line.CharacterSeconds(); });
    return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>{seconds});
}

std::string ReadPort(Handle port, std::size_t limit) {
    return WithLine(port, [&](sim::Line& line) { return line.Read(limit); });
}

std::chrono::nanoseconds Now() { return std::chrono::milliseconds{virtual_clock.Milliseconds()}; }

// The machine starts on 5 November 2024 at 14:00.
LocalTime LocalNow() {
    // Example: 3,725,004 ms after the start is 15:02:05 and 4 ms.
    const int elapsed = static_cast<int>(virtual_clock.Milliseconds());
    return {2024,          11, 5, 14 + elapsed / 3'600'000, elapsed / 60'000 % 60, elapsed / 1000 % 60,
            elapsed % 1000};
}

void PumpMessages() {
    if (std::this_thread::get_id() != machine.host_thread) return;
    while (!machine.messages.empty() && machine.messages.begin()->first <= virtual_clock.Milliseconds()) {
        // Taken out before it runs, so a call that waits and pumps again does not meet itself, and
        // it may post further messages.
        machine.messages.extract(machine.messages.begin()).mapped()();
    }
}

void Pause(Handle /*wake_on_input*/, std::chrono::duration<double> /*spare*/) { virtual_clock.Pause(); }

struct Thread::Native {
    std::thread thread;
    std::atomic<bool> done = false;
};

Thread::Thread(std::function<void()> body) : native_(std::make_unique<Native>()) {
    // Counted before it starts, so the clock cannot tick past a thread that has not reached its
    // first pause.
    virtual_clock.AddThreads(1);
    native_->thread = std::thread{[this, run = std::move(body)] {
        run();
        native_->done = true;
        virtual_clock.AddThreads(-1);
    }};
}

// Time must go on for a thread that still runs while this one waits for it.
Thread::~Thread() {
    const int waiting = native_->done ? 0 : 1;
    virtual_clock.AddThreads(-waiting);
    native_->thread.join();
    virtual_clock.AddThreads(waiting);
}

// Held in memory only; the file itself is made as a real system makes it.
FileLock TryLockFile(const std::filesystem::path& file) {
    const std::scoped_lock lock{ports_lock};
    std::ofstream{file, std::ios::app};
    if (!std::filesystem::exists(file)) return {};
    // Two spellings of one path meet in the same name, so the second lock finds the file busy.
    const std::filesystem::path name = std::filesystem::weakly_canonical(file);
    for (const auto& [handle, held] : machine.file_locks) {
        if (held == name) return {.busy = true};
    }
    machine.file_locks[++machine.next_handle] = name;
    return {.handle = machine.next_handle};
}

void UnlockFile(Handle lock) {
    const std::scoped_lock guard{ports_lock};
    if (machine.file_locks.erase(lock) == 0) ++machine.stale_handle_uses;
}

std::filesystem::path LibraryFile() { return machine.folder / "QKCOM.dll"; }
LocalTime LibraryWriteTime() { return {2024, 3, 9, 8, 7, 6, 0}; }
std::string LibraryVersion() { return QKCOM_VERSION; }
std::filesystem::path HostProgramFile() { return machine.folder / "host" / "host.exe"; }
void WithDefaultArithmetic(const std::function<void()>& body) { body(); }
std::filesystem::path PathFromHost(std::string_view name) { return name; }
// Marks the conversion visibly: the bytes 41 42 become "ansi(41 42)".
std::string AnsiToUtf8(std::string_view text) { return "ansi(" + sim::Spell(text) + ")"; }

}  // namespace qkcom::platform
