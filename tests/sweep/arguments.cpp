#include "tests/sweep/arguments.h"

#include <limits>
#include <map>
#include <set>

#include "tests/sweep/full_bench.h"

namespace sweep {
namespace {

// A key is a parameter's name, or "export.parameter" where one export needs something else.
template <class T>
T Lookup(const std::map<std::string, T>& table, const Export& function, const Parameter& parameter, T other) {
    for (const std::string& key : {function.name + '.' + parameter.name, parameter.name}) {
        if (table.contains(key)) return table.at(key);
    }
    return other;
}

// clang-format off
const std::map<std::string, double> kNumbers{
    {"port", kMainCom},   {"address", 0x42},    {"command", 0x33},   {"head", 0xA6},
    {"no_reply", 0},      {"receive_mode", 5},  {"order", 2},        {"meter_const", 1200},
    {"frequency", 50},    {"sequence", 0},      {"reverse", 0},      {"wave_type", 0},
    {"u", 220},           {"ua", 220},          {"ub", 220},         {"uc", 220},         {"volts", 220},
    {"i", 5},             {"ia", 5},            {"ib", 5},           {"ic", 5},           {"amperes", 5},
    {"u_percent", 100},   {"ua_percent", 100},  {"ub_percent", 100}, {"uc_percent", 100},
    {"i_percent", 100},   {"ia_percent", 100},  {"ib_percent", 100}, {"ic_percent", 100},
    {"angle_ub", 120},    {"angle_uc", 240},    {"current_percent", 100},
    {"last_angle", 2},    {"last_order", 2},    {"last_voltage", 2}, {"last_current", 2},
    {"max_u", 500},       {"max_i", 250},       {"baud", 9600},
    {"ErrorPules_gFun.mode", 2},
    {"OperationHC_Fun.mode", 3},
    {"Power_Measure_Read_Single.mode", 0},
    {"Power_Measure_Read_Single2020.mode", 0},
};

const std::map<std::string, std::string> kTexts{
    {"port_name", "COM" + std::to_string(kMainCom)},
    {"settings", "9600,N,8,1"},       {"info", "source=9600,N,8,1;stdmeter=9600,N,8,1;errunit=9600,N,8,1;"},
    {"element", "H"},                 {"pf", "0.5L"},                   {"power_factor", "0.5L"},
    {"channel", "U"},                 {"selector", "55"},               {"version", "060C"},
    {"orders", "3,5"},                {"u_orders", "3,5"},              {"i_orders", "3,5"},
    {"meter_address", "123456789012"}, {"mac", "C51CBE991A14"},         {"meter_mac", "C51CBE991A14"},
    {"local_mac", "C51CBE991A14"},    {"slave_mac", "C51CBE991A15"},    {"digits", "0202200000"},
    {"frame", "01420733316417"},      {"preamble", "FEFE"},             {"head", "01"},
    {"commands", "F6"},               {"states", "1010"},               {"rules", "[0;10]=10,(10;100]=100,"},
};
// clang-format on

// A host that asks for an endless wait gets one.
bool IsAWait(const Export& function, const Parameter& parameter) {
    static const std::set<std::string> waits{"timeout", "milliseconds"};
    return waits.contains(parameter.name) || function.name == "Set_ReviseTime";
}

template <class T>
std::vector<Hostile> HostileIntegers(std::vector<std::int64_t> values, bool is_wait = false) {
    values.push_back(std::numeric_limits<T>::min());
    if (!is_wait) values.push_back(std::numeric_limits<T>::max());
    std::vector<Hostile> all;
    for (const std::int64_t value : values) all.push_back({std::to_string(value), {.integer = value}});
    return all;
}

std::vector<Hostile> HostileReals(bool is_wait) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::vector<Hostile> all{{"NaN", {.real = std::numeric_limits<double>::quiet_NaN()}},
                             {"-infinity", {.real = -kInfinity}},
                             {"-1", {.real = -1}},
                             {"0", {.real = 0}},
                             {"1e-310", {.real = 1e-310}}};
    if (is_wait) return all;
    all.insert(all.end(),
               {{"5e9", {.real = 5e9}}, {"1e308", {.real = 1e308}}, {"infinity", {.real = kInfinity}}});
    return all;
}

std::string Repeated(const std::string& piece) {
    std::string text;
    while (text.size() < 20000) text += piece;
    return text;
}

std::vector<Hostile> HostileTexts() {
    std::vector<Hostile> all{{"null", {.null = Null::Pointer}}};
    for (const char* text : {"", "-2147483648", "1e308", "nan;nan;nan", "1e308,-1,2147483647", "\xFF%s\n"}) {
        all.push_back({text, {.text = text}});
    }
    for (const std::string piece : {"9", "3,", ";"}) {
        all.push_back({piece + "...", {.text = Repeated(piece)}});
    }
    return all;
}

}  // namespace

Arguments Plausible(const Export& function, const std::string& model) {
    Arguments arguments;
    for (const Parameter& parameter : function.parameters) {
        const double number = Lookup(kNumbers, function, parameter, 1.0);
        Argument argument{static_cast<std::int64_t>(number), number};
        if (parameter.kind == Kind::Text) {
            argument.text = parameter.name == "model" ? model : Lookup(kTexts, function, parameter, {"31"});
        }
        if (parameter.name == "handle") argument.text = kOpenHandle;
        if (parameter.name == "file_name") argument.text = kImageFile;
        arguments.push_back(argument);
    }
    return arguments;
}

std::vector<Hostile> HostileFor(const Export& function, const Parameter& parameter) {
    const bool is_wait = IsAWait(function, parameter);
    const Hostile null{"null", {.null = Null::Pointer}};
    switch (parameter.kind) {
        case Kind::Byte: return HostileIntegers<std::uint8_t>({128, 190});
        case Kind::Int32: return HostileIntegers<std::int32_t>({-1, 0, 190, 256}, is_wait);
        case Kind::Int64: return HostileIntegers<std::int64_t>({-1, 0});
        case Kind::Real: return HostileReals(is_wait);
        case Kind::Text: return HostileTexts();
        case Kind::BufferAddress:
            return {null, {"null buffer", {.null = Null::Buffer}}, {"full", {.text = Repeated("9")}}};
        case Kind::Buffer:
        case Kind::Pointer: break;
    }
    return {null};
}

}  // namespace sweep
