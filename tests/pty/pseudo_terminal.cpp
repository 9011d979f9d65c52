/*
 * Plays the instruments' side of a serial line. PortFolder provides the place where the library
 * finds its ports, and PseudoTerminal puts a link there to the host end of a terminal pair.
 * ServedLine's thread collects a burst of bytes at the device end, takes it for one request, asks
 * its instruments and writes their joined reply.
 */
#include "tests/pty/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace sim {
namespace {

constexpr int kIdlePollMs = 20;
constexpr int kEndOfBurstMs = 1;
constexpr double kBitsPerByte = 10;  // with start and stop bit

void Require(bool done, const char* what) {
    // Reads errno, so it must directly follow the call that it checks.
    if (!done) throw std::system_error(errno, std::generic_category(), what);
}

Bytes AnswerOf(const std::vector<Instrument*>& instruments, const Bytes& request) {
    static std::mutex turn;
    const std::scoped_lock lock{turn};
    Bytes reply;
    // All instruments of the line hear the request. A silent one adds nothing, and several answers
    // run together in the order of the list.
    for (Instrument* instrument : instruments) reply += instrument->Answer(request);
    return reply;
}

}  // namespace

PortFolder::PortFolder() {
    std::string name = std::filesystem::temp_directory_path() / "qkcom-ports-XXXXXX";
    // mkdtemp replaces the X's in `name` itself, so the real path is known only after this call.
    Require(mkdtemp(name.data()) != nullptr, "mkdtemp");
    path_ = name;
    setenv("QKCOM_PORT_DIR", name.c_str(), 1);
}

PortFolder::~PortFolder() {
    unsetenv("QKCOM_PORT_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

PseudoTerminal::PseudoTerminal(const std::filesystem::path& link) : link_(link) {
    std::array<char, 64> name{};
    device_end_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    Require(device_end_ >= 0 && grantpt(device_end_) == 0 && unlockpt(device_end_) == 0 &&
                ptsname_r(device_end_, name.data(), name.size()) == 0,
            "pseudo-terminal");
    host_end_ = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios state{};
    Require(tcgetattr(host_end_, &state) == 0, "tcgetattr");
    // Without raw mode the terminal would echo replies back to the instrument and change bytes
    // such as 0x0D.
    cfmakeraw(&state);
    Require(tcsetattr(host_end_, TCSANOW, &state) == 0, "tcsetattr");
    // The link comes last, so that the port appears when it is ready for use.
    std::filesystem::create_symlink(name.data(), link);
}

PseudoTerminal::~PseudoTerminal() {
    unlink(link_.c_str());
    close(host_end_);
    close(device_end_);
}

Burst PseudoTerminal::ReadBurst() const {
    Burst burst;
    pollfd input{.fd = device_end_, .events = POLLIN, .revents = 0};
    // Waits up to 20 ms for the first byte, then takes 1 ms of silence as the end of the burst.
    // The empty result after an idle wait lets the serving loop check for a stop.
    while (poll(&input, 1, burst.bytes.empty() ? kIdlePollMs : kEndOfBurstMs) > 0) {
        if (burst.bytes.empty()) burst.start = std::chrono::steady_clock::now();
        std::array<char, 4096> block{};
        const ssize_t count = read(device_end_, block.data(), block.size());
        if (count <= 0) break;
        burst.bytes.append(block.data(), static_cast<std::size_t>(count));
    }
    return burst;
}

void PseudoTerminal::Write(const Bytes& bytes) const {
    // A write that takes only some of the bytes counts as a failure too.
    Require(write(device_end_, bytes.data(), bytes.size()) == std::ssize(bytes), "write");
}

ServedLine::ServedLine(const std::filesystem::path& link, std::vector<Instrument*> instruments,
                       std::optional<int> paced_baud)
    : terminal_(link),
      instruments_(std::move(instruments)),
      byte_time_(paced_baud ? kBitsPerByte / *paced_baud : 0),
      server_([this](const std::stop_token& stop) {
          while (!stop.stop_requested()) Serve(terminal_.ReadBurst());
      }) {}

void ServedLine::Serve(const Burst& request) {
    if (request.bytes.empty()) return;
    const Bytes reply = AnswerOf(instruments_, request.bytes);
    bytes_carried_ += request.bytes.size() + reply.size();
    if (byte_time_.count() == 0) return terminal_.Write(reply);

    // Counting starts after the request's bytes: with 8 of them at 9600 baud, the first reply byte
    // is due 9 byte times, about 9.4 ms, after the start. Deadlines run from that start, so delays
    // do not add up.
    for (std::size_t on_the_wire = request.bytes.size(); const char byte : reply) {
        std::this_thread::sleep_until(request.start + ++on_the_wire * byte_time_);
        terminal_.Write({byte});
    }
}

}  // namespace sim
