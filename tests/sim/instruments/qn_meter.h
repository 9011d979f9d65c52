// A standard meter of the QN family: it measures what a source puts out, keeps the ranges it is told, and
// notes whenever it is loaded beyond them. It may share the source's line.
#pragma once

#include <string>
#include <vector>

#include "tests/sim/instruments/source.h"

namespace sim {

class QnMeter : public Instrument {
public:
    enum class Kind {
        ThreePhase,    // QN8626
        SinglePhase,   // QN8424
        SinglePhaseH,  // its "H" model, whose numbers look like the three-phase meter's
    };

    // In volts and amperes.
    struct Ranges {
        double u = 0;
        double i = 0;

        bool operator==(const Ranges&) const = default;
    };

    // A load may stand this far above a range, as that of a source that is not yet corrected does.
    static constexpr double kHeadroom = 1.1;

    // It starts in its largest ranges. With a source of 150 A or more it is the 200 A model.
    explicit QnMeter(Source& source, Kind kind = Kind::ThreePhase);
    QnMeter(const QnMeter&) = delete;

    Bytes Answer(const Bytes& request) override;

    Ranges PresentRanges() const;

    // The codes of "MS", "UB" and "IB"; 0 is the largest range.
    char wiring_code = '0';
    int volt_code = 0;
    int current_code = 0;

    bool knows_tran = true;   // older firmware answers "TRAN" with an error
    bool hmc_layout = false;  // behind transformers, angles and currents change places

    std::vector<std::string> settings;   // each that it took: "MS0", "UB1", "IB04"
    std::vector<std::string> overloads;  // "10 A in the 5 A range at 2.5 s"

private:
    Bytes Set(const std::string& command);
    void CheckLoad();
    Bytes ThreePhaseReading() const;
    Bytes SinglePhaseReading() const;
    Bytes VoltageAngles() const;
    Bytes Tail() const;

    const Source& source_;
    Kind kind_;
    bool has_200_amperes_;
};

}  // namespace sim
