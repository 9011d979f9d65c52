// Serial lines made of pseudo-terminals, for the library as it is shipped.
#pragma once

#include <filesystem>
#include <memory>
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

class PseudoTerminal {
public:
    explicit PseudoTerminal(const std::filesystem::path& link);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;

    // The instrument's end of the line.
    int DeviceEnd() const { return device_end_; }

    // What comes in one go; empty when nothing came for a moment.
    Bytes ReadBurst() const;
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
    ServedLine(const std::filesystem::path& link, std::vector<Instrument*> instruments);

private:
    PseudoTerminal terminal_;
    std::jthread server_;
};

}  // namespace sim
