#include "foundation/text/text.h"

#include <utility>

namespace qkcom {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool Skip(std::string_view& text, char c) {
    const bool there = text.starts_with(c);
    if (there) text.remove_prefix(1);
    return there;
}

// Inside quotes, two quotes stand for one.
std::string TakeListItem(std::string_view& text, char delimiter) {
    std::string item;
    const bool quoted = Skip(text, '"');
    for (; !text.empty(); text.remove_prefix(1)) {
        const bool ends = quoted ? Skip(text, '"') && !text.starts_with('"')
                                 : IsBlank(text.front()) || text.front() == delimiter;
        if (ends) break;
        item += text.front();
    }
    return item;
}

}  // namespace

std::string_view Trim(std::string_view text) {
    SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string UpperCase(std::string_view text) {
    std::string upper{text};
    std::ranges::transform(upper, upper.begin(), Upper);
    return upper;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, Upper, Upper);
}

std::string MidText(std::string_view text, std::size_t position, std::size_t count) {
    return std::string{text.substr(std::clamp<std::size_t>(position, 1, text.size() + 1) - 1, count)};
}

std::string LeftText(std::string_view text, std::size_t count) { return std::string{text.substr(0, count)}; }

std::string RightText(std::string_view text, std::size_t count) {
    return std::string{text.substr(text.size() - std::min(count, text.size()))};
}

std::string FromFirst(std::string_view text, std::string_view head) {
    const std::size_t start = text.find(head);
    return std::string{start == kNone ? text : text.substr(start)};
}

std::string GetSepField(std::string_view text, char separator, int number) {
    for (; number > 1; --number) {
        const std::size_t end = text.find(separator);
        if (end == kNone) return {};
        text.remove_prefix(end + 1);
    }
    return LeftText(text, text.find(separator));
}

std::string SplitHead(std::string& text, char separator) {
    const std::size_t end = text.find(separator);
    if (end == kNone) return std::exchange(text, {});
    std::string head = text.substr(0, end);
    text.erase(0, end + 1);
    for (std::string* half : {&head, &text}) {
        if (const std::size_t line_break = half->find("\r\n"); line_break != kNone) {
            half->erase(line_break, 2);
        }
    }
    return head;
}

std::vector<std::string> SplitToArray(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    for (SkipBlanks(text); !text.empty(); SkipBlanks(text)) {
        if (!items.empty() && Skip(text, delimiter)) SkipBlanks(text);
        items.push_back(TakeListItem(text, delimiter));
    }
    return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) {
        if (&item != items.data()) text += separator;
        text += item;
    }
    return text;
}

std::string GetKeyValue(std::string_view text, std::string_view key) {
    std::string rest{text.substr(Contains(text, ":") ? text.find(':') + 1 : 0)};
    const auto is_wanted = [&](std::string_view item) { return GetSepField(item, '=', 1) == key; };
    if (!Contains(rest, ";")) return is_wanted(rest) ? GetSepField(rest, '=', 2) : "";

    std::erase_if(rest, [](char c) { return IsOneOf(c, '\r', '\n'); });
    while (Contains(rest, ";")) {
        std::string item = SplitHead(rest, ';');
        if (!Contains(item, "=")) return item;
        if (is_wanted(item)) return GetSepField(item, '=', 2);
    }
    return {};
}

}  // namespace qkcom
