#include "foundation/files/debug_log.h"

#include <bit>
#include <fstream>

#include "foundation/files/log_thread.h"
#include "foundation/files/settings_files.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

using platform::LocalTime;

constexpr std::size_t kMaxWaitingLines = 10000;

// Only StopLogThread ends it. A static destructor must not: when a Windows process exits, the thread has
// been killed wherever it was.
std::atomic<TLogThread*> LogThread = nullptr;

std::string Digits(int value, std::size_t count = 2) { return RightText(Cat("000", value), count); }

std::string Date(const LocalTime& time) {
    return Cat(Digits(time.year, 4), Digits(time.month), Digits(time.day));
}

std::string Clock(const LocalTime& time, std::string_view separator) {
    return Cat(Digits(time.hour), separator, Digits(time.minute), separator, Digits(time.second));
}

std::string Stamp(const LocalTime& time, std::string_view separator) {
    return Cat(Clock(time, separator), '.', Digits(time.millisecond, 3));
}

bool IsUtf8(std::string_view text) {
    int awaited = 0;
    for (const unsigned char byte : text) {
        const int ones = std::countl_one(byte);
        if ((ones == 1) != (awaited > 0) || ones > 4) return false;
        awaited = ones == 1 ? awaited - 1 : std::max(ones - 1, 0);
    }
    return awaited == 0;
}

// The library's own texts are UTF-8 already; the host's are in its code page.
std::string Utf8(std::string_view text) {
    return IsUtf8(text) ? std::string{text} : platform::AnsiToUtf8(text);
}

std::string ThreadedLine(std::string_view tag, std::string_view text) {
    return Cat(Stamp(platform::LocalNow(), ":"), "__", Utf8(tag), ':', Utf8(text), "\r\n");
}

std::string DllInfo() {
    const auto& [file, built] = Identity();
    const std::u8string path = file.u8string();
    return Cat("VER=", platform::LibraryVersion(), " BuildTime=", MidText(Date(built), 3), ' ',
               Clock(built, ":"), " DIR=", std::string{path.begin(), path.end()});
}

TLogThread& RunningLogThread() {
    if (LogThread) return *LogThread;
    const std::scoped_lock lock{ConfigLock()};
    if (!LogThread) {
        const LocalTime now = platform::LocalNow();
        auto thread = std::make_unique<TLogThread>(
            FileBesideLibrary(Cat("DebugLog/", Date(now), '-', Digits(now.hour), ".txt")), kMaxWaitingLines);
        thread->AddLog(ThreadedLine("DLLInfo", DllInfo()));
        LogThread = thread.release();
    }
    return *LogThread;
}

// The key is the time and `key_tail`, which holds a counter that keeps the keys of one millisecond apart.
void AppendIniLine(std::string_view file_tag, std::string_view key_tail, std::string_view text) {
    const LocalTime now = platform::LocalNow();
    const auto path = FileBesideLibrary(Cat("DebugLog/", Date(now), '_', Digits(now.hour), file_tag, ".ini"));
    std::string line = Cat(Stamp(now, ""), key_tail, '=', text);
    std::ranges::replace_if(
        line, [](char c) { return IsOneOf(c, '\r', '\n'); }, ' ');
    std::ofstream file{path, std::ios::binary | std::ios::app | std::ios::ate};
    const bool is_empty = file.tellp() == 0;
    file << Cat(is_empty ? "[debuglog]\r\n" : "", line, "\r\n");
}

void IfLogging(const auto& write) noexcept {
    try {
        if (LogsLevel(1)) write();
    } catch (const std::exception&) {
        // The line is lost; there is nowhere left to say so.
    }
}

}  // namespace

bool LogsLevel(int level) { return Config().DebugLevel >= level; }

void DebugLog(std::string_view tag, std::string_view text) noexcept {
    IfLogging([&] {
        if (Config().ifThreadLog) {
            TLogThread& thread = RunningLogThread();
            thread.AddLog(ThreadedLine(tag, text));
        } else {
            const std::scoped_lock lock{ConfigLock()};
            AppendIniLine("", Cat('.', platform::Now().count(), '_', tag), text);
        }
    });
}

void WriteDebugIniLog(std::string_view file_tag, std::string_view tag, std::string_view text) noexcept {
    IfLogging([&] { AppendIniLine(file_tag, Cat(platform::Now().count(), tag), text); });
}

void StopLogThread() { delete LogThread.exchange(nullptr); }

}  // namespace qkcom
