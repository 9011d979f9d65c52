// The encodings in which an editor may have saved a text file: bytes as they are (ANSI or UTF-8), or UTF-16
// in either byte order behind its byte-order mark, as Windows' own INI functions read and write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qkcom {

enum class FileEncoding { AsIs, Utf16Le, Utf16Be };

struct DecodedText {
    std::string text;  // UTF-8 for a UTF-16 file, without the mark; else the bytes themselves
    FileEncoding encoding = FileEncoding::AsIs;
};

// Nothing when the file claims UTF-16 and is none.
std::optional<DecodedText> DecodeFile(std::string_view bytes);

// The file's bytes, with the mark of UTF-16; nothing when the text has no UTF-16 form.
std::optional<std::string> EncodeFile(std::string_view text, FileEncoding encoding);

}  // namespace qkcom
