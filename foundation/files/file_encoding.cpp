#include "foundation/files/file_encoding.h"

namespace qkcom {
namespace {

constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kPastSurrogates = 0xE000;
constexpr char32_t kPastBasicPlane = 0x10000;
constexpr char32_t kPastUnicode = 0x110000;

bool IsHighSurrogate(char32_t unit) { return unit >= kHighSurrogates && unit < kLowSurrogates; }
bool IsLowSurrogate(char32_t unit) { return unit >= kLowSurrogates && unit < kPastSurrogates; }

void AppendUtf8(std::string& utf8, char32_t code) {
    const auto put = [&](char32_t bits) { utf8 += static_cast<char>(bits); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | code >> 6);
        put(0x80 | (code & 0x3F));
    } else if (code < kPastBasicPlane) {
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// The next character of UTF-8 text, taken off it; nothing when the text is no UTF-8 there.
std::optional<char32_t> TakeUtf8(std::string_view& text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || length > text.size()) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (byte(at) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, kPastBasicPlane};
    if (code < kShortest[length] || code >= kPastUnicode ||
        (code >= kHighSurrogates && code < kPastSurrogates)) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return code;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return big_endian ? first << 8 | second : second << 8 | first;
    };
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t code = unit(at);
        if (IsHighSurrogate(code)) {
            at += 2;
            if (at == bytes.size() || !IsLowSurrogate(unit(at))) return std::nullopt;
            code = kPastBasicPlane + ((code - kHighSurrogates) << 10 | (unit(at) - kLowSurrogates));
        } else if (IsLowSurrogate(code)) {
            return std::nullopt;
        }
        AppendUtf8(utf8, code);
    }
    return utf8;
}

std::optional<std::string> Utf8ToUtf16(std::string_view text, bool big_endian) {
    std::string bytes{big_endian ? kBigEndianMark : kLittleEndianMark};
    bytes.reserve(2 * text.size() + 2);
    const auto put = [&](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    };
    while (!text.empty()) {
        const std::optional<char32_t> code = TakeUtf8(text);
        if (!code) return std::nullopt;
        if (*code < kPastBasicPlane) {
            put(*code);
        } else {
            put(kHighSurrogates + ((*code - kPastBasicPlane) >> 10));
            put(kLowSurrogates + ((*code - kPastBasicPlane) & 0x3FF));
        }
    }
    return bytes;
}

}  // namespace

std::optional<DecodedText> DecodeFile(std::string_view bytes) {
    for (const auto& [mark, encoding] : {std::pair{kLittleEndianMark, FileEncoding::Utf16Le},
                                         std::pair{kBigEndianMark, FileEncoding::Utf16Be}}) {
        if (!bytes.starts_with(mark)) continue;
        std::optional<std::string> text =
            Utf16ToUtf8(bytes.substr(mark.size()), encoding == FileEncoding::Utf16Be);
        if (!text) return std::nullopt;
        return DecodedText{std::move(*text), encoding};
    }
    return DecodedText{std::string{bytes}, FileEncoding::AsIs};
}

std::optional<std::string> EncodeFile(std::string_view text, FileEncoding encoding) {
    if (encoding == FileEncoding::AsIs) return std::string{text};
    return Utf8ToUtf16(text, encoding == FileEncoding::Utf16Be);
}

}  // namespace qkcom
