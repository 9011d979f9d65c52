/*
 * Answers text commands that end in CR with readings taken from the source at that moment.
 * Settings change the codes of wiring and ranges, and these go out again at the end of every full
 * reading. The load is compared with the ranges after each accepted setting, before each reading
 * and whenever the source reports a write, so an overload is noted even if nobody reads the meter.
 */
#include "tests/sim/instruments/qn_meter.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace sim {
namespace {

// By code. The 200 A model has twice these currents.
constexpr std::array kVoltRanges{480.0, 240.0, 120.0, 60.0};
// The position in the list is the code, written as one of the digits below: "4" is 5 A and "A" is
// 0.05 A. The list and the digits are equally long, so every digit is a valid current code.
constexpr std::array kCurrentRanges{100.0, 50.0, 25.0, 10.0, 5.0,   2.5,   1.0,
                                    0.5,   0.25, 0.1,  0.05, 0.025, 0.0125};
constexpr std::string_view kCodeDigits = "0123456789ABC";

struct Power {
    double active = 0;
    double reactive = 0;
    double apparent = 0;

    double Factor() const { return apparent == 0 ? 0 : active / apparent; }
};

Power PowerOf(const Quantities& load, std::size_t phase) {
    const double apparent = load.u[phase] * load.i[phase];
    const double phi = load.phi[phase] * std::numbers::pi / 180;
    return {apparent * std::cos(phi), apparent * std::sin(phi), apparent};
}

// After its letter: unit flag, sign, decimal places, a filler, and six digits with as many places as fit.
std::string FloatingField(double value) {
    // Starts with nine places and drops them until six digits are enough: 220 keeps three places
    // and becomes "0030220000". Rounding inside the test matters, as 999.9996 with three places
    // would round up to seven digits.
    int places = 9;
    while (places > 0 && std::round(std::abs(value) * std::pow(10, places)) > 999999) --places;
    return std::string{'0', value < 0 ? '1' : '0', static_cast<char>('0' + places), '0'} +
           Digits(std::abs(value) * std::pow(10, places), 6);
}

// After its letter: "n" for minus, and ten-thousandths.
std::string FixedField(double value) { return (value < 0 ? 'n' : '0') + Digits(std::abs(value) * 10000, 9); }

Bytes Fields(const std::vector<double>& values, std::string (*format)(double) = FloatingField) {
    Bytes text = "S";
    char letter = 'A';
    // A value's letter follows from its index alone, so unused places must stay in the list as
    // zeros. After "Z" the letters run on through the character set, and the 27th value gets "[".
    for (const double value : values) text += letter++ + format(value);
    return text;
}

}  // namespace

QnMeter::QnMeter(Source& source, Kind kind)
    : source_(source), kind_(kind), has_200_amperes_((source.registers[0] & 0xFF) >= 15) {
    // The listener holds this object's address, so the meter must live as long as the source may
    // still take writes.
    source.OnChange([this] { CheckLoad(); });
}

Bytes QnMeter::Answer(const Bytes& request) {
    // Anything without the closing CR gets silence, not an error, which leaves other traffic on a
    // shared line alone.
    if (!request.ends_with('\r')) return {};
    const std::string command = request.substr(0, request.size() - 1);
    if (command == "DT0") {
        // The output can drift with time while the source settles, without any write that would
        // trigger the check, so it is repeated here.
        CheckLoad();
        return kind_ == Kind::ThreePhase ? ThreePhaseReading() : SinglePhaseReading();
    }
    if (command == "TRAN") return knows_tran ? VoltageAngles() : "ERR;";
    // Acknowledged without any effect on the readings.
    if (command.starts_with("MC")) return "MCACK;";
    return command.starts_with("MS") || command.starts_with("UB") || command.starts_with("IB") ? Set(command)
                                                                                               : "";
}

QnMeter::Ranges QnMeter::PresentRanges() const {
    return {kVoltRanges.at(volt_code), kCurrentRanges.at(current_code) * (has_200_amperes_ ? 2 : 1)};
}

Bytes QnMeter::Set(const std::string& command) {
    const std::size_t code = kCodeDigits.find(command.back());
    if (code == std::string_view::npos) return "ERR;";
    if (command.size() == 3 && command.starts_with("MS")) {
        wiring_code = command.back();
    } else if (command.size() == 3 && command.starts_with("UB") && code < kVoltRanges.size()) {
        // There are four voltage ranges, so the code is limited to 0 to 3; a refused command is
        // neither stored nor listed.
        volt_code = static_cast<int>(code);
    } else if (command.size() == 4 && command.starts_with("IB0")) {
        current_code = static_cast<int>(code);
    } else {
        return "ERR;";
    }
    settings.push_back(command);
    // A range too small for the present load is noted at once.
    CheckLoad();
    return command.substr(0, 2) + "ACK;";
}

void QnMeter::CheckLoad() {
    const auto check = [this](double load, double range, const char* unit) {
        // With the headroom of 1.1 the 5 A range bears up to about 5.5 A.
        if (load <= range * kHeadroom) return;
        std::ostringstream text;
        text << load << unit << " in the " << range << unit << " range at " << Seconds() << " s";
        overloads.push_back(text.str());
    };
    const Quantities load = source_.Output();
    for (std::size_t phase = 0; phase < (kind_ == Kind::ThreePhase ? 3U : 1U); ++phase) {
        check(load.u[phase], PresentRanges().u, " V");
        check(load.i[phase], PresentRanges().i, " A");
    }
}

Bytes QnMeter::ThreePhaseReading() const {
    const Quantities load = source_.Output();
    std::vector<double> values(28);
    Power total;
    const auto put_power = [&](std::size_t column, const Power& power) {
        values[6 + column] = power.active;
        values[10 + column] = power.reactive;
        values[14 + column] = power.apparent;
        values[18 + column] = power.Factor();
    };
    for (std::size_t phase = 0; phase < 3; ++phase) {
        const Power power = PowerOf(load, phase);
        total = {total.active + power.active, total.reactive + power.reactive,
                 total.apparent + power.apparent};
        put_power(phase, power);
        values[phase] = load.u[phase];
        values[(hmc_layout ? 6 : 3) + phase] = load.i[phase];
        values[(hmc_layout ? 3 : 22) + phase] = load.phi[phase];
    }
    put_power(3, total);
    values[25] = load.frequency;
    values[26] = load.angle_ub;
    // The angle from Ub to Uc. Adding 360 first keeps the result from being negative: with Ub at
    // 240 and Uc at 120 it is 240.
    values[27] = std::fmod(load.angle_uc - load.angle_ub + 360, 360);
    return Fields(values) + Tail();
}

Bytes QnMeter::SinglePhaseReading() const {
    const Quantities load = source_.Output();
    const Power power = PowerOf(load, 0);
    std::vector<double> values{load.u[0],
                               0,
                               0,
                               load.i[0],
                               0,
                               0,
                               power.active,
                               power.reactive,
                               power.apparent,
                               power.Factor(),
                               load.phi[0],
                               load.frequency};
    if (kind_ == Kind::SinglePhaseH) return Fields(values) + Tail();

    // The fixed layout puts apparent power ahead of reactive power, the other way round from the
    // "H" model.
    std::swap(values[7], values[8]);
    // From code 7 on the current goes out in milliamperes, so 0.2 A is sent as 200.
    if (current_code > 6) values[3] *= 1000;
    return Fields(values, FixedField) + Tail();
}

Bytes QnMeter::VoltageAngles() const {
    const Quantities load = source_.Output();
    // Nine zeros fill the letters A to I, so that the two angles come under J and K.
    std::vector<double> values(9);
    values.insert(values.end(), {load.angle_ub, load.angle_uc});
    return Fields(values) + ';';
}

Bytes QnMeter::Tail() const {
    return {'U', kCodeDigits.at(volt_code), 'I', kCodeDigits.at(current_code), 'M', wiring_code, ';'};
}

}  // namespace sim
