// COM ports on POSIX: COMn is the terminal, or a link to it, of that name in $QKCOM_PORT_DIR or /dev.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace qkcom::platform {
namespace {

// Pairs a rate in baud with the termios constant for it, because the value of a constant such as
// B9600 need not be the rate itself. The table is searched in both directions, by SetSpeed and by
// BaudOf, so a rate missing here can be neither set nor reported.
struct Speed {
    int baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {110, B110},       {150, B150},       {200, B200},     {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600},
};

// A driver whose queue has not moved for this long takes no more.
constexpr int kWriteStallLimitMs = 2000;

constexpr std::chrono::milliseconds kShortestPause{1};
constexpr std::chrono::milliseconds kLongestPause{10};

// A handle that does not fit an int becomes -1, which the system calls refuse, instead of being
// cut down to the number of some other open descriptor.
int Descriptor(Handle port) { return std::in_range<int>(port) ? static_cast<int>(port) : -1; }

// The variable is looked up on every call, and an empty one counts as unset.
std::filesystem::path PortFolder() {
    const char* folder = std::getenv("QKCOM_PORT_DIR");
    return folder && *folder ? folder : "/dev";
}

std::optional<termios> StateOf(Handle port) {
    termios state{};
    if (tcgetattr(Descriptor(port), &state) != 0) return std::nullopt;
    return state;
}

// Changes only the copy in memory, for both directions of the line; nothing reaches the port until
// Apply. A rate outside the table is false.
bool SetSpeed(termios& state, int baud) {
    const auto* speed = std::ranges::find(kSpeeds, baud, &Speed::baud);
    return speed != std::end(kSpeeds) && cfsetspeed(&state, speed->code) == 0;
}

// CMSPAR makes the parity bit constant: 1 together with PARODD, 0 without it. Even parity takes
// the default branch.
tcflag_t ParityFlags(Parity parity) {
    switch (parity) {
        case Parity::None: return 0;
        case Parity::Odd: return PARENB | PARODD;
        case Parity::Mark: return PARENB | CMSPAR | PARODD;
        case Parity::Space: return PARENB | CMSPAR;
        default: return PARENB;
    }
}

int DataBits(tcflag_t flags) {
    switch (flags & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

std::optional<int> BaudOf(const termios& state) {
    const auto* speed = std::ranges::find(kSpeeds, cfgetospeed(&state), &Speed::code);
    if (speed == std::end(kSpeeds)) return std::nullopt;
    return speed->baud;
}

bool IsPseudoTerminal(Handle port) {
    std::array<char, 64> name{};
    return ttyname_r(Descriptor(port), name.data(), name.size()) == 0 &&
           std::string_view{name.data()}.starts_with("/dev/pts/");
}

// A pseudo-terminal takes the speed but has neither parity nor a character size, and says so with EINVAL.
bool Apply(Handle port, const termios& state) {
    return tcsetattr(Descriptor(port), TCSANOW, &state) == 0 || (errno == EINVAL && IsPseudoTerminal(port));
}

// The events that came within the time-out, errors and hang-ups included.
int WaitFor(Handle port, short events, int timeout_ms) {
    // poll reports errors and hang-ups even when not asked for them, so callers must compare the
    // result and not just test it for 0. A signal restarts the wait with the full time-out; a
    // time-out gives 0.
    pollfd request{.fd = Descriptor(port), .events = events, .revents = 0};
    while (poll(&request, 1, timeout_ms) < 0 && errno == EINTR) {
    }
    return request.revents;
}

}  // namespace

std::vector<std::string> ListPorts() {
    std::vector<std::string> names;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator{PortFolder(), unreadable}) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("COM")) names.push_back(std::move(name));
    }
    // Comparing lengths first puts COM3 before COM10, which plain text order would reverse.
    std::ranges::sort(names, {}, [](const std::string& name) { return std::pair{name.size(), name}; });
    return names;
}

Handle OpenPort(int number) {
    const std::filesystem::path device = PortFolder() / ("COM" + std::to_string(number));
    // O_NOCTTY keeps the port from becoming the host's controlling terminal. O_NONBLOCK keeps the
    // open from waiting for a carrier, and makes a full output queue show up as EAGAIN, on which
    // WritePort relies.
    int port = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port == 0) {  // The host has closed its standard input, but to us 0 means no port.
        port = fcntl(0, F_DUPFD_CLOEXEC, 1);
        close(0);
    }
    if (port < 0) return 0;
    // The lock is advisory, so it keeps out only those who also use flock. It goes when the
    // descriptor is closed.
    if (flock(port, LOCK_EX | LOCK_NB) != 0) {
        close(port);
        return 0;
    }
    return port;
}

void ClosePort(Handle port) { close(Descriptor(port)); }

bool ConfigurePort(Handle port, const LineSettings& settings) {
    constexpr std::array<tcflag_t, 4> kSizes{CS5, CS6, CS7, CS8};
    std::optional<termios> state = StateOf(port);
    // The range check must come before kSizes is indexed with data_bits - 5.
    if (!state || settings.data_bits < 5 || settings.data_bits > 8) return false;
    cfmakeraw(&*state);
    // The character size is a field of several bits, so the old one has to be cleared before the
    // new one is or-ed in; the remains of CS8 would otherwise turn CS7 into CS8.
    state->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    state->c_cflag |= CLOCAL | CREAD | kSizes[settings.data_bits - 5] | ParityFlags(settings.parity);
    // termios has no one and a half stop bits, so that setting goes out as two.
    if (settings.stop_bits != StopBits::One) state->c_cflag |= CSTOPB;
    return SetSpeed(*state, settings.baud) && Apply(port, *state);
}

std::optional<int> BaudRate(Handle port) {
    const std::optional<termios> state = StateOf(port);
    return state ? BaudOf(*state) : std::nullopt;
}

bool ChangeBaudRate(Handle port, int baud) {
    std::optional<termios> state = StateOf(port);
    return state && SetSpeed(*state, baud) && Apply(port, *state);
}

bool WritePort(Handle port, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes. The stall limit starts anew after each part, so
        // a long text may take longer than that in all, and false can follow a partly sent one.
        const ssize_t written = write(Descriptor(port), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if ((errno != EAGAIN && errno != EINTR) ||
                   WaitFor(port, POLLOUT, kWriteStallLimitMs) != POLLOUT) {
            return false;
        }
    }
    return true;
}

std::chrono::nanoseconds CharacterTime(Handle port) {
    const std::optional<termios> state = StateOf(port);
    const std::optional<int> baud = state ? BaudOf(*state) : std::nullopt;
    if (!baud || *baud == 0) return {};
    const tcflag_t flags = state->c_cflag;
    // One start bit, the data bits, parity if any, and the stop bits: 8N1 has 10 bits, which at
    // 9600 baud last about 1.04 ms.
    const double bits =
        1 + DataBits(flags) + ((flags & PARENB) != 0 ? 1 : 0) + ((flags & CSTOPB) != 0 ? 2 : 1);
    return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>{bits / *baud});
}

// Asking for no more than is queued keeps a blocking descriptor of the host's from waiting.
std::string ReadPort(Handle port, std::size_t limit) {
    int queued = 0;
    if (ioctl(Descriptor(port), FIONREAD, &queued) != 0 || queued <= 0) return {};
    std::string bytes(std::min(static_cast<std::size_t>(queued), limit), '\0');
    const ssize_t count = read(Descriptor(port), bytes.data(), bytes.size());
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return bytes;
}

void Pause(Handle wake_on_input, std::chrono::duration<double> spare) {
    // Without spare time this is 1 ms, and half a second is cut to 10 ms. Fractions are dropped
    // because poll takes whole milliseconds: 3.7 ms becomes 3.
    const auto length = std::chrono::floor<std::chrono::duration<int, std::milli>>(
        std::clamp<decltype(spare)>(spare, kShortestPause, kLongestPause));
    // An unplugged port is always "ready", and must not turn the wait into a busy loop.
    if (wake_on_input != 0 && (WaitFor(wake_on_input, POLLIN, length.count()) & ~POLLIN) == 0) return;
    std::this_thread::sleep_for(length);
}

}  // namespace qkcom::platform
