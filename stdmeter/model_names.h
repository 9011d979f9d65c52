// Hosts name their standard meter in many spellings; everything else in the library compares canonical names.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/text.h"

namespace qkcom {

// The meter built into the source.
inline constexpr char kSourceMeter[] = "QKSOURCE1.0";

// From this maximum current on, a bench has the meters with 200 A terminals.
inline constexpr double kHighCurrentBench = 150;

// The Vd6222Variant of a VD-6222D9.
inline constexpr int kVd6222D9 = 4;

// "[无]" is what host programs show for "none" in their list of models. It comes in UTF-8, or in the ANSI
// code page of a Chinese Windows.
inline bool NamesNoMeter(std::string_view text) { return IsOneOf(text, "", "[无]", "[\xCE\xDE]"); }

// These two are recognised anywhere in an upper-case text.
inline bool NamesRd31(std::string_view text) { return ContainsAny(text, {"RD31", "RD-31"}); }
inline bool NamesRx30(std::string_view text) { return ContainsAny(text, {"RX30", "RX-30"}); }

// The QK8622B and its kin, which refresh their readings fast.
inline constexpr std::array<std::string_view, 4> kFastMeters{"QK8622B", "QK8627B", "QK8422B", "QK8427B"};

// The two groups by which the pace of reading a meter is chosen.
inline bool NamesFastMeter(std::string_view model) {
    return std::ranges::any_of(kFastMeters, [&](std::string_view fast) { return Contains(model, fast); });
}
inline bool NamesQnMeter(std::string_view model) { return ContainsAny(model, {"QN8626C", "QN8424"}); }

// A canonical name, and what the spelling said beyond it.
struct ModelSpelling {
    std::string name;
    bool h_model = false;
    bool m_model = false;
    bool single_element_qk8622b = false;  // a QK8422B or QK8422M
    int vd6222_variant = 0;
    std::optional<int> one_range_volt;  // of the "A" models, which have a single voltage range
};

// `text` is in upper case. Some names depend on the source's generation and maximum current.
ModelSpelling ResolveAliases(std::string_view text);

// The canonical name of a host's model text, without side effects. It leaves the "A" models, QK8672H and the
// loose spellings of the RX-30 and QK6436P, which only the model set-up knows, as they are.
std::string NormaliseStdModel(std::string_view text);

}  // namespace qkcom
