// A freshly loaded library on a machine where every line has every instrument, so that any export finds its
// own on any port.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim/platform.h"
#include "tests/sweep/exports.h"

namespace sweep {

inline constexpr int kMainCom = 3;
inline constexpr int kHostCom = 6;  // the line that the host opens itself
inline constexpr int kComs[] = {kMainCom, 4, 5, kHostCom};

// Texts of arguments that stand for something only the bench has.
inline constexpr char kOpenHandle[] = "<open handle>";
inline constexpr char kImageFile[] = "<image file>";

struct Outcome {
    bool succeeded;  // false also for an export that has no way to say
    Arguments arguments;
};

class FullBench {
public:
    // Gives the reply that the library gets, in place of the instruments' own.
    using Tampering = std::function<sim::Bytes(const sim::Bytes& request, const sim::Bytes& reply)>;

    explicit FullBench(const std::string& model, bool enveloped = false);
    FullBench(const FullBench&) = delete;
    ~FullBench();

    // Unloads the library, and loads it with these settings.
    void Reload(const std::string& configuration);

    Outcome Call(const Export& function, Arguments arguments);

    // When the library wrote to any line, in seconds and in order.
    static std::vector<double> WriteTimes();

    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
    void PutFile(const std::string& name, const std::string& content) const;

    Tampering tampering;

private:
    sim::Bytes Answer(const sim::Bytes& request);
    std::int64_t HostHandle();

    std::filesystem::path folder_;
    std::vector<std::unique_ptr<sim::Instrument>> instruments_;
    std::int64_t handle_ = 0;
};

// The first text that is longer than the header allows, described; empty when all fit.
std::string Overflow(const Export& function, const Arguments& before, const Arguments& after);

}  // namespace sweep
