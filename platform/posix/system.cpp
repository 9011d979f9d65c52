// Time, threads and the library's own file on POSIX, where there are no window messages.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cfenv>
#include <ctime>
#include <thread>

#include "platform/platform.h"

namespace qkcom::platform {
namespace {

LocalTime ToLocalTime(const timespec& time) {
    std::tm local{};
    localtime_r(&time.tv_sec, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(time.tv_nsec / 1'000'000)};
}

}  // namespace

std::chrono::nanoseconds Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

LocalTime LocalNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToLocalTime(now);
}

void PumpMessages() {}

struct Thread::Native {
    std::thread thread;
};

Thread::Thread(std::function<void()> body) : native_(new Native{std::thread{std::move(body)}}) {}

Thread::~Thread() { native_->thread.join(); }

// A lock of flock belongs to its open file, so that two takers in one process exclude each other as well.
// The handle is the descriptor + 1, since a descriptor may be 0.
FileLock TryLockFile(const std::filesystem::path& file) {
    int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return {};
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return {.handle = Handle{descriptor} + 1};
    const bool busy = errno == EWOULDBLOCK;
    close(descriptor);
    return {.busy = busy};
}

void UnlockFile(Handle lock) { close(static_cast<int>(lock - 1)); }

std::filesystem::path LibraryFile() {
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFile), &library) == 0) return HostProgramFile();
    return std::filesystem::absolute(library.dli_fname).lexically_normal();
}

LocalTime LibraryWriteTime() {
    struct stat file {};
    return stat(LibraryFile().c_str(), &file) == 0 ? ToLocalTime(file.st_mtim) : LocalTime{};
}

std::string LibraryVersion() { return QKCOM_VERSION; }

std::filesystem::path HostProgramFile() {
    std::error_code unknown;
    return std::filesystem::read_symlink("/proc/self/exe", unknown);
}

void WithDefaultArithmetic(const std::function<void()>& body) {
    std::fenv_t of_host{};
    std::fegetenv(&of_host);
    std::fesetenv(FE_DFL_ENV);
    body();
    std::fesetenv(&of_host);
}

std::filesystem::path PathFromHost(std::string_view name) { return name; }

// There is no ANSI code page here; Latin-1 at least keeps every byte legible.
std::string AnsiToUtf8(std::string_view text) {
    std::string utf8;
    for (const unsigned char byte : text) {
        if (byte >= 0x80) utf8 += static_cast<char>(0xC0 | byte >> 6);
        utf8 += static_cast<char>(byte >= 0x80 ? byte & 0xBF : byte);
    }
    return utf8;
}

}  // namespace qkcom::platform
