/*
 * Reduces the many spellings of a meter to one canonical name. ResolveAliases also reports what
 * the spelling says and the name loses, while NormaliseStdModel takes raw host text and returns
 * the name alone. Both rely on CanonicalName, which reads the protocol version and maximum current
 * from SourceLink(), so these must be set beforehand, and the same text can give another name once
 * they change.
 */
#include "stdmeter/model_names.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kDefaultOneRangeVolt = 480;

// The whole text must equal the spelling, and the table is searched only once, so a name must be
// final and not itself a spelling of another row.
struct Alias {
    std::string_view spelling;
    std::string_view name;
};

// clang-format off
constexpr Alias kAliases[] = {
    {"QK8626C-77", "QN8626C-77"}, {"QK8626C-76", "QN8626C-77"}, {"QW8626C", "QN8626C-77"},
    {"QK8622", "QN8626C-77"},     {"QK-8622", "QN8626C-77"},
    {"QK8627", "QN8626C-77"},     {"QK-8627", "QN8626C-77"},
    {"QK8622H", "QN8626C-77"},    {"QK-8622H", "QN8626C-77"},
    {"QK8627H", "QN8626C-77"},    {"QK-8627H", "QN8626C-77"},
    {"QJ6627", "QN8626C-77"},     {"QJ-6627", "QN8626C-77"},    {"VPL677-27", "QN8626C-77"},

    {"QK8424C-76", "QN8424C-76"}, {"QK8424C-77", "QN8424C-77"},
    {"QK8422", "QN8424C-76"},     {"QK-8422", "QN8424C-76"},
    {"QK8427", "QN8424C-76"},     {"QK-8427", "QN8424C-76"},
    {"QK8422H", "QN8424C-76"},    {"QK-8422H", "QN8424C-76"},
    {"QK8427H", "QN8424C-76"},    {"QK-8427H", "QN8424C-76"},

    {"QK-8622B", "QK8622B"},      {"QK8627B", "QK8622B"},       {"QK-8627B", "QK8622B"},
    {"QK8622M", "QK8622B"},       {"QK-8622M", "QK8622B"},
    {"QK8627M", "QK8622B"},       {"QK-8627M", "QK8622B"},
    {"QK8422B", "QK8622B"},       {"QK-8422B", "QK8622B"},
    {"QK8427B", "QK8622B"},       {"QK-8427B", "QK8622B"},
    {"QK8422M", "QK8622B"},       {"QK-8422M", "QK8622B"},
    {"QK8427M", "QK8622B"},       {"QK-8427M", "QK8622B"},

    {"VD-6222D4", "VD-6222D"},    {"VD-6222D6", "VD-6222D"},
    {"VD-6222D7", "VD-6222D"},    {"VD-6222D9", "VD-6222D"},
    {"QK3622", "VD-3622"},        {"QK-3622", "VD-3622"},

    {"QK-8672", "QK8672"},        {"QK-8244", "QK8244"},
};
// clang-format on

std::string CanonicalName(std::string_view text) {
    if (NamesNoMeter(text)) return "";
    const SourceLinkState& source = SourceLink();
    const auto* alias = std::ranges::find(kAliases, text, &Alias::spelling);
    if (alias != std::end(kAliases)) text = alias->name;
    // This spelling is not in the table because its name depends on the source's protocol version.
    if (IsOneOf(text, "QJ6526", "QJ-6526")) {
        text = source.SourceProtocolVersion == 1 ? "QN8424C-77" : "QN8424C-76";
    }

    // This comes after the aliases because it looks for their results: at 150 A or more, "QK8422"
    // first becomes QN8424C-76 and then QN8424C-76_K7. A QN8424C-77 keeps its name.
    if (source.SourceIMax >= kHighCurrentBench) {
        if (Contains(text, "QN8424C-76")) return "QN8424C-76_K7";
        if (Contains(text, "QN8626C-77")) return "QN8626C-77_K7";
    }
    return std::string{text};
}

bool IsHSpelling(std::string_view text) {
    return IsOneOf(text, "QK8622H", "QK-8622H", "QK8627H", "QK-8627H", "QK8422H", "QK-8422H", "QK8427H",
                   "QK-8427H", "QK8672H", "QK-8672H");
}

// The aliases fold D4, D6, D7 and D9 into VD-6222D, so this number is all that still tells them
// apart. Other texts give 0.
int Vd6222VariantOf(std::string_view text) {
    if (text == "VD-6222D4") return 1;
    if (text == "VD-6222D7") return 2;
    if (text == "VD-6222D6") return 3;
    return text == "VD-6222D9" ? kVd6222D9 : 0;
}

// "QK8622A", or "QK8622A_120" with its range; a dash may follow the "QK".
bool IsOneRangeSpelling(std::string_view text, std::string_view number) {
    const std::string plain = Cat("QK", number, 'A');
    const std::string dashed = Cat("QK-", number, 'A');
    return IsOneOf(text, plain, dashed) || ContainsAny(text, {plain + '_', dashed + '_'});
}

}  // namespace

ModelSpelling ResolveAliases(std::string_view text) {
    if (Contains(text, "6436P")) text = "QK6436P";
    ModelSpelling model;
    // Both flags must be read before the text is replaced below; the "H", for one, is gone from
    // the name.
    model.h_model = IsHSpelling(text);
    model.vd6222_variant = Vd6222VariantOf(text);

    const bool one_range_single_phase = IsOneRangeSpelling(text, "8422");
    if (one_range_single_phase || IsOneRangeSpelling(text, "8622")) {
        // "QK8622A_120" gives 120 V; "QK8622A" has no second field and gets the default of 480.
        model.one_range_volt = TryTextToInt(GetSepField(text, '_', 2)).value_or(kDefaultOneRangeVolt);
        text = one_range_single_phase ? "QN8424C-76" : "QN8626C-77";
    }
    if (IsOneOf(text, "QK8672H", "QK-8672H")) text = "QK8672";

    model.name = CanonicalName(text);
    if (model.name == "QK8622B") {
        // The text is still the host's spelling here, since CanonicalName changes only its own
        // view. "QK-8422M" thus sets both flags, although its name is QK8622B.
        model.m_model = text.ends_with('M');
        model.single_element_qk8622b = Contains(text, "84");
    }
    return model;
}

std::string NormaliseStdModel(std::string_view text) {
    // Upper case comes first because the comparisons that follow are with upper-case spellings.
    // What follows the first comma is dropped.
    const std::string name = GetCommaField(UpperCase(text), 1);
    return NamesRd31(name) ? "RD-31" : CanonicalName(name);
}

}  // namespace qkcom
