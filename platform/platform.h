// All that the library needs of an operating system. It is implemented three times, for Windows, for POSIX
// and by the simulated bench of the tests; the linker makes the choice.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qkcom {

enum class Reason { Detach, Attach };

// The one call in the other direction: the platform tells the library that it was loaded or is about to be
// unloaded. On Windows this runs under the loader lock.
void LibraryEntry(Reason reason) noexcept;

}  // namespace qkcom

namespace qkcom::platform {

// --- Serial ports ---

// The system's own handle, so that a host can hand in one of its own. Never 0 for an open port; fits 32 bits.
using Handle = std::int64_t;

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndAHalf, Two };

struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    int data_bits = 8;
    StopBits stop_bits = StopBits::One;

    bool operator==(const LineSettings&) const = default;
};

// The names of the machine's ports: "COM3", "COM5".
std::vector<std::string> ListPorts();

// Opens COM`number` exclusively; 0 when it cannot.
Handle OpenPort(int number);
void ClosePort(Handle port);

// Flow control and the driver's time-outs stay as they are.
bool ConfigurePort(Handle port, const LineSettings& settings);
std::optional<int> BaudRate(Handle port);
bool ChangeBaudRate(Handle port, int baud);

// False unless the driver took every byte. The driver may hand them to the line after it has returned.
bool WritePort(Handle port, std::string_view bytes);

// How long one character takes to cross the line at the port's present settings, start and stop bits
// included; 0 when the port cannot tell.
std::chrono::nanoseconds CharacterTime(Handle port);

// What is queued, up to `limit` bytes. Never waits; a port that fails has nothing queued.
std::string ReadPort(Handle port, std::size_t limit);

// --- Time and messages ---

// A monotonic clock of high resolution.
std::chrono::nanoseconds Now();

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime LocalNow();

// Dispatches the waiting window messages of the calling thread. The host's handlers may call the library.
void PumpMessages();

// Sleeps for a millisecond. Given a port, it may wake early when bytes arrive there. A caller with time to
// `spare` says so: a platform that has no messages to pump may sleep that long, since waking is what a wait
// costs.
void Pause(Handle wake_on_input = 0, std::chrono::duration<double> spare = {});

// A thread that runs from construction on. Once the destructor has returned, `body` has too, or will never
// begin. That holds while the library is being unloaded as well.
class Thread {
public:
    explicit Thread(std::function<void()> body);
    ~Thread();

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

// --- Files ---

// A lock on a file that other processes respect, and so does every other taker in this one: it is taken at
// once or not at all, and goes with the process that holds it. The file is made when missing, and stays.
struct FileLock {
    Handle handle = 0;  // for UnlockFile; 0 unless taken
    bool busy = false;  // another holds it. Without a handle and not busy, there can be no lock there.
};
FileLock TryLockFile(const std::filesystem::path& file);
void UnlockFile(Handle lock);

// --- The library and its host ---

std::filesystem::path LibraryFile();
LocalTime LibraryWriteTime();

// "3.1.0.45"; empty when the file carries no version.
std::string LibraryVersion();

std::filesystem::path HostProgramFile();

// Some hosts trap on a division by zero, or round their own way. `body` runs with neither, and must not
// throw.
void WithDefaultArithmetic(const std::function<void()>& body);

// The file that a text of the host names.
std::filesystem::path PathFromHost(std::string_view name);

// Converts from the code page of the host's texts.
std::string AnsiToUtf8(std::string_view text);

}  // namespace qkcom::platform
