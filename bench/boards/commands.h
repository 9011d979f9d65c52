// What the boards' exports share beyond the bus: reads that hand back a text, and sends that log a failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bench/bus/board.h"
#include "bench/bus/unit_bus.h"
#include "foundation/exports/boundary.h"

namespace qkcom {

// Reads over the error-unit link and the board link. Nobody answers a broadcast, so they fail at that
// address without sending.
UnitReply Ask(int port_no, std::uint8_t address, std::uint8_t command);
BoardReply Ask(const Board& board, std::uint8_t command, const Bytes& data = {});

// Sends, and logs `tag` and `text` when that fails for a single board.
bool SendOrLog(const Board& board, std::uint8_t command, const Bytes& data, std::string_view tag,
               std::string_view text);

// Hands the host what `decode` makes of a good reply. False with the empty text when there was none, or
// when `decode` gives nothing.
template <class Reply, class Decode>
bool HandBack(TextOut out, const Reply& reply, Decode decode) {
    const std::optional<std::string> text = reply ? std::optional<std::string>{decode(reply)} : std::nullopt;
    out.Set(text.value_or(""));
    return text.has_value();
}

// A whole read whose reply has one data byte, handed back as a character.
bool ReadCharacter(TextOut out, int port_no, std::uint8_t address, std::uint8_t command);

// --- Decoders ---

// The payload as characters, with "0" for a byte 00h.
std::string Characters(const BoardReply& reply);

// The payload's bytes in decimal: "48,49".
std::string DecimalBytes(const BoardReply& reply);

// The payload's words, divided and formatted: "1.000,3.000". Nothing when it ends in half a word.
std::optional<std::string> ScaledWords(const BoardReply& reply, double divisor, std::string_view mask);

}  // namespace qkcom
