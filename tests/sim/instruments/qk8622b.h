// The standard meter QK8622B: it measures what a source puts out, keeps a range for each phase, and answers
// both the binary and the text commands.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "tests/sim/instruments/source.h"

namespace sim {

class Qk8622b : public Instrument {
public:
    struct Ranges {
        std::array<double, 3> u{480, 480, 480};
        std::array<double, 3> i{100, 100, 100};
        int phase_mode = 0;  // the meter's own number: 0 four-wire active, 4 three-wire active, ...

        bool operator==(const Ranges&) const = default;
    };

    struct RangeChange {
        Ranges ranges;
        double time;
    };

    struct Harmonic {
        double angle = 0;
        double percent = 0;
    };

    // For each phase, by order. An order that is not listed measures as 0.
    template <class T>
    using ByOrder = std::array<std::map<int, T>, 3>;

    explicit Qk8622b(const Source& source) : source_(source) {}

    Bytes Answer(const Bytes& request) override;

    Ranges ranges;
    std::vector<RangeChange> range_changes;  // a setting that is only repeated is not listed

    ByOrder<Harmonic> u_harmonics;
    ByOrder<Harmonic> i_harmonics;
    ByOrder<double> harmonic_watts;

    std::string constants = "32000000,1000000";  // of the fundamental and of the harmonics
    bool knows_text = true;                      // older firmware is silent on text commands

private:
    Bytes Serve(const Bytes& body);
    Bytes Measurement(int command) const;
    Bytes RangeReport() const;
    Bytes HarmonicContent(const Bytes& body) const;
    Bytes HarmonicPowers(const Bytes& body) const;
    void SetRanges(const Bytes& body);

    std::string ServeText(const std::string& command);
    std::string ReadValue(const std::string& key) const;
    void SetValue(const std::string& key, const std::string& value);

    const Source& source_;
};

}  // namespace sim
