// Serial lines made of pseudo-terminals, for the library as it is shipped.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "tests/sim/wire.h"

namespace sim {

// A temporary folder for the links COMn. QKCOM_PORT_DIR names it while it lives.
class PortFolder {
public:
    PortFolder();
    ~PortFolder();

    std::filesystem::path Link(int com) const { return path_ / ("COM" + std::to_string(com)); }

private:
    std::filesystem::path path_;
};

struct Burst {
    Bytes bytes;
    std::chrono::steady_clock::time_point start;  // when the first of them came
};

class PseudoTerminal {
public:
    explicit PseudoTerminal(const std::filesystem::path& link);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;

    // The instrument's end of the line.
    int DeviceEnd() const { return device_end_; }

    // What comes in one go; empty when nothing came for a moment.
    Burst ReadBurst() const;
    void Write(const Bytes& bytes) const;

private:
    std::filesystem::path link_;
    int device_end_ = -1;
    int host_end_ = -1;  // held open, so that the line outlives the library's closing it
};

// Simulated instruments on a pseudo-terminal, in real time. Those of all lines take turns, so that one may
// look at another.
class ServedLine {
public:
    // A pseudo-terminal delivers at once, whatever its speed. Given `paced_baud`, each byte of a reply comes
    // when it would on a wire of that speed, counted from the request's first byte.
    ServedLine(const std::filesystem::path& link, std::vector<Instrument*> instruments,
               std::optional<int> paced_baud = {});

    // How long all requests and replies so far took on the wire; 0 unless the line is paced.
    double WireSeconds() const { return byte_time_.count() * bytes_carried_; }

private:
    void Serve(const Burst& request);

    PseudoTerminal terminal_;
    std::vector<Instrument*> instruments_;
    std::chrono::duration<double> byte_time_;
    std::atomic<std::size_t> bytes_carried_ = 0;
    std::jthread server_;
};

}  // namespace sim
