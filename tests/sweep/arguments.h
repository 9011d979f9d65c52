// What to call an export with: arguments that a host would give, and ones that it should not.
#pragma once

#include <string>
#include <vector>

#include "tests/sweep/exports.h"

namespace sweep {

inline constexpr char kUsualModel[] = "QK8622B";

// One model for each reader, decoder and range setter, and none.
inline constexpr const char* kModels[] = {
    kUsualModel, "QK8422B",     "QK8622",     "QK8422",        "QK8422H",   "QK8622A_120", "VG6422",
    "VG6422-N",  "QK8672",      "QK8244",     "VLW 722.6",     "MTE-K2006", "VX6422",      "VX6424A",
    "RD-31",     "RX-30",       "VD-6222B",   "VD-6222C",      "VD-6222D9", "VD-3622",     "SFERE",
    "YT194I",    "YT194U",      "YT194E-9S4", "YT194E-9S4-1A", "PS194U",    "QK6646M",     "QK6436P",
    "",          "QKSOURCE1.0", "QK8622B,4,5"};

// Chosen by the names of the parameters. The bench fills in a handle and a file name.
Arguments Plausible(const Export& function, const std::string& model = kUsualModel);

struct Hostile {
    std::string description;
    Argument argument;
};

std::vector<Hostile> HostileFor(const Export& function, const Parameter& parameter);

}  // namespace sweep
