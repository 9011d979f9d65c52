// Time, window messages, threads and the library's own file on Windows.
#include <windows.h>
#include <xmmintrin.h>

#include <cfenv>
#include <system_error>

#include "platform/platform.h"

namespace qkcom::platform {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, known since Windows 10 1803.
constexpr DWORD kHighResolutionTimer = 0x2;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

LocalTime ToLocalTime(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

std::filesystem::path FileOf(HMODULE module) {
    for (std::wstring name(MAX_PATH, L'\0');; name.resize(name.size() * 2)) {
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size()) return name.substr(0, length);
    }
}

}  // namespace

std::chrono::nanoseconds Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const auto [seconds, rest] = std::lldiv(count.QuadPart, frequency.QuadPart);
    return std::chrono::seconds{seconds} +
           std::chrono::nanoseconds{rest * std::nano::den / frequency.QuadPart};
}

LocalTime LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ToLocalTime(now);
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Sleep(1) lasts a whole system tick of up to 16 ms, and the tick's length is the host's business.
void Pause(Handle /*wake_on_input*/, std::chrono::duration<double> /*spare*/) {
    const OwnedHandle timer{CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS)};
    const LARGE_INTEGER in_a_millisecond{.QuadPart = -10'000};
    if (timer && SetWaitableTimer(timer.get(), &in_a_millisecond, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer.get(), INFINITE);
    } else {
        Sleep(1);
    }
}

// A plain thread cannot end while another holds the loader lock, so it cannot be joined during an unload; nor
// may it execute one more instruction of the library afterwards. The thread of a pool can be waited for
// without ending: the system itself sees that it has left the library. Each gets a pool of its own, so that
// it runs at once and shares no message queue with the host's work.
struct Thread::Native {
    std::function<void()> body;
    PTP_POOL pool = CreateThreadpool(nullptr);
    PTP_WORK work = nullptr;

    ~Native() {
        if (work) CloseThreadpoolWork(work);
        if (pool) CloseThreadpool(pool);
    }

    static void CALLBACK Run(PTP_CALLBACK_INSTANCE /*instance*/, void* self, PTP_WORK /*work*/) {
        static_cast<Native*>(self)->body();
    }
};

Thread::Thread(std::function<void()> body) : native_(std::make_unique<Native>()) {
    native_->body = std::move(body);
    if (native_->pool) {
        TP_CALLBACK_ENVIRON environment;
        InitializeThreadpoolEnvironment(&environment);
        SetThreadpoolCallbackPool(&environment, native_->pool);
        native_->work = CreateThreadpoolWork(Native::Run, native_.get(), &environment);
    }
    if (!native_->work) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    SubmitThreadpoolWork(native_->work);
}

// A body that has not begun is called off: its thread may be waiting for the loader lock to start.
Thread::~Thread() { WaitForThreadpoolWorkCallbacks(native_->work, TRUE); }

// A lock of LockFileEx belongs to its handle, so that two takers in one process exclude each other as well.
FileLock TryLockFile(const std::filesystem::path& file) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        lock = CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (lock == INVALID_HANDLE_VALUE) return {.busy = GetLastError() == ERROR_SHARING_VIOLATION};
    OVERLAPPED whole{};
    if (LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0) {
        return {.handle = reinterpret_cast<Handle>(lock)};
    }
    const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(lock);
    return {.busy = busy};
}

// Given up before the handle is closed: a lock that is only closed goes when the system finds the time, and
// the other program waits for it until then.
void UnlockFile(Handle lock) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a lock travels as a Handle, as a port does.
    const auto file = reinterpret_cast<HANDLE>(lock);
    OVERLAPPED whole{};
    UnlockFileEx(file, 0, 1, 0, &whole);
    CloseHandle(file);
}

std::filesystem::path LibraryFile() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LibraryFile), &module);
    return FileOf(module);
}

LocalTime LibraryWriteTime() {
    WIN32_FILE_ATTRIBUTE_DATA file;
    FILETIME local;
    SYSTEMTIME time;
    const bool known = GetFileAttributesExW(LibraryFile().c_str(), GetFileExInfoStandard, &file) &&
                       FileTimeToLocalFileTime(&file.ftLastWriteTime, &local) &&
                       FileTimeToSystemTime(&local, &time);
    return known ? ToLocalTime(time) : LocalTime{};
}

std::string LibraryVersion() {
    const std::filesystem::path file = LibraryFile();
    std::vector<char> resource(GetFileVersionInfoSizeW(file.c_str(), nullptr));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (resource.empty() ||
        !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(resource.size()), resource.data()) ||
        !VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&info), &size)) {
        return {};
    }
    const auto pair = [](DWORD words) {
        return std::to_string(HIWORD(words)) + '.' + std::to_string(LOWORD(words));
    };
    return pair(info->dwFileVersionMS) + '.' + pair(info->dwFileVersionLS);
}

std::filesystem::path HostProgramFile() { return FileOf(nullptr); }

// MinGW's <cfenv> only switches the x87 unit, which its mathematical functions use; doubles use SSE.
void WithDefaultArithmetic(const std::function<void()>& body) {
    const unsigned sse_of_host = _mm_getcsr();
    std::fenv_t x87_of_host{};
    std::fegetenv(&x87_of_host);
    std::fesetenv(FE_DFL_ENV);
    _mm_setcsr(_MM_MASK_MASK);
    body();
    std::fesetenv(&x87_of_host);
    _mm_setcsr(sse_of_host);
}

std::filesystem::path PathFromHost(std::string_view name) {
    const std::string utf8 = AnsiToUtf8(name);
    return std::u8string{utf8.begin(), utf8.end()};
}

std::string AnsiToUtf8(std::string_view text) {
    // A byte gives at most one UTF-16 unit, and a unit at most three bytes.
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
    std::string utf8(3 * text.size(), '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), 3 * size, nullptr, nullptr));
    return utf8;
}

}  // namespace qkcom::platform
