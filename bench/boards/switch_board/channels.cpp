// The function switches (FS) and terminal channels (FC) of a position's switch board. Old boards carry their
// states as the bits of a byte, the first in bit 0; newer ones as digits, with "0" for a switch that is on:
//
//     old    FE FE FE FE FE 01 42 07 A2  05        A7 17    switches 1 and 3 on
//     newer  FE FE FE FE FE 01 42 09 A2  33 30 30  35 17    switch 3 on
#include "bench/boards/commands.h"
#include "foundation/state/options.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "qkcom/boards/switch_boards.h"

using namespace qkcom;

namespace {

// Old and newer boards share the codes and differ in their data. A reply is therefore decoded by
// the configured `TerminalVersion`, not by anything in the command.
enum Command : std::uint8_t {
    kReadFS = 0xA1,
    kSetFS = 0xA2,
    kReadFC = 0xA3,
    kSetFC = 0xA4,
    kSetAddVolt = 0xB4,
    kReadAddVolt = 0xB5,
    kPulseFS = 0xB8,
    kReadFCP = 0xB9,
};

// Of a newer board.
constexpr std::size_t kSwitches = 4;
// The channel reply must hold at least this many states; `HandBackChannelDigits` ignores what
// follows them.
constexpr std::size_t kReportedStates = 6;
// In place of a switch number this addresses all of them in one frame; single switches count from
// 1.
constexpr int kAllSwitches = 0;

// Version 0 means old boards, and every other value means newer ones. The option is read on each
// call, so a change takes effect with the next command.
bool HasOldBoards() { return Options().TerminalVersion == 0; }

Board SwitchBoard(int port, int position) { return {port, At(position), kFourFE}; }

// A state past the end of the text counts as off, so a short text is allowed. Anything but '1' is
// off as well.
bool IsSet(std::string_view states, std::size_t index) {
    return index < states.size() && states[index] == '1';
}

Bytes PackStates(std::string_view states) {
    int bits = 0;
    // "101" sets bits 0 and 2 and gives 05h, the old frame shown above. Characters behind the
    // eighth are ignored.
    for (std::size_t bit = 0; bit < 8; ++bit) bits |= IsSet(states, bit) << bit;
    return Byte(bits);
}

bool SetSwitchesByDigits(int port, int position, std::string_view states) {
    const auto set = [&](std::size_t number, bool on) {
        // Number, inverted state and a fixed '0': switch 3 on is "300", and switch 2 off is "210".
        return ErrUnit_SendCommand(port, At(position), kSetFS, Cat(number, on ? '0' : '1', '0')).Ok;
    };
    // Four equal states go out in one frame instead of four. Only the first four characters are
    // compared, so longer texts, such as the eight states that GetFSState returns, work too.
    if (states.starts_with("0000")) return set(kAllSwitches, false);
    if (states.starts_with("1111")) return set(kAllSwitches, true);
    for (std::size_t index = 0; index < kSwitches; ++index) {
        // "0010" sends "110", "210", "300" and "410" in turn. The first failure ends the loop, and
        // the switches sent before it keep their new state.
        if (!set(index + 1, IsSet(states, index))) return false;
    }
    return true;
}

std::string SwitchesFromBits(const UnitReply& reply) { return HexToBinStr(ToHex(reply.Status())); }

std::optional<std::string> SwitchesFromDigits(const UnitReply& reply) {
    // Three bytes in front, six states, the sum and the closing 17h make 11; a reply of any other
    // length gives nothing.
    if (reply.Raw.size() != 11) return std::nullopt;
    std::string states;
    // Undoes the inversion of the wire, so that '1' means on for the host. States "110111" become
    // "001000" and, with the two zeros added below, "00100000".
    for (const char digit : reply.Field(4, 9)) states += digit == '1' ? '0' : '1';
    // The first four states decide alone: when they agree, the last two are overwritten with the
    // same value. Every path returns eight characters, the length that old boards give with their
    // byte of bits.
    if (states.starts_with("0000")) return "00000000";
    if (states.starts_with("1111")) return "11111111";
    return states + "00";
}

// The first `count` bytes behind the length. Nothing when the board sent fewer: its sum and the closing 17h
// are no states.
std::optional<Bytes> LeadingPayload(const BoardReply& reply, std::size_t count) {
    const Bytes payload = Payload(reply);
    if (payload.size() < count) return std::nullopt;
    return payload.substr(0, count);
}

// The bits are the second byte behind the length.
bool HandBackChannelBits(TextOut out, const BoardReply& reply) {
    if (!reply) {
        out.Set("");
        return false;
    }
    // A good but short reply returns false without a call of `Set`, unlike a failed read, which
    // sets the empty text above.
    const std::optional<Bytes> bytes = LeadingPayload(reply, 2);
    // The first byte is skipped. SetFCState sends its data in the same order, the number first and
    // then the bits.
    if (bytes) out.Set(HexToBinStr(ToHex(bytes->substr(1))));
    return bytes.has_value();
}

bool HandBackChannelDigits(TextOut out, const BoardReply& reply) {
    if (!reply) {
        // A failed read hands the host the reply's `Hex`, where the decoding for old boards gives
        // the empty text.
        out.Set(reply.Hex);
        return false;
    }
    std::optional<Bytes> states = LeadingPayload(reply, kReportedStates);
    if (!states) return false;
    // Not inverted, unlike the function switches: '0' stays '0', and every other byte becomes '1'.
    // "010203" is handed back as "010101".
    for (char& state : *states) state = state == '0' ? '0' : '1';
    out.Set(*states);
    return true;
}

BoardReply AskOrLog(int port, int position, Command command, std::string_view tag) {
    BoardReply reply = Ask(SwitchBoard(port, position), command);
    // The failed reply is still returned, so callers have to test it themselves; the log line
    // carries the tag alone.
    if (!reply) DebugLog(tag, "");
    return reply;
}

}  // namespace

qk_bool SetFSState(int32_t position, uint8_t port, const char* states) {
    return Guarded([&] {
        if (!HasOldBoards()) return SetSwitchesByDigits(port, position, Text(states));
        // `Ok` is taken here because both returns of the lambda must have the same type, and
        // `SetSwitchesByDigits` gives a bool.
        return ErrUnit_SendCommand(port, At(position), kSetFS, PackStates(Text(states))).Ok;
    });
}

qk_bool GetFSState(char** states, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{states};
        if (HasOldBoards()) return HandBack(out, Ask(port, At(position), kReadFS), SwitchesFromBits);
        return HandBack(out, Ask(port, At(position), kReadFS), SwitchesFromDigits);
    });
}

qk_bool SetFSStateCust(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port) {
    return Guarded([&] {
        // The caller's three digits go out unchanged, in order. There is no inversion here, so the
        // caller supplies the state as the board expects it.
        return SendOrLog({port, AtOrAll(position)}, kSetFS, Digit(a) + Digit(b) + Digit(c), "SetFSStateCust",
                         "err");
    });
}

qk_bool GetFSStateCust(char** states, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{states};
        const BoardReply reply = AskOrLog(port, position, kReadFS, "GetFSStateCust_Err");
        // A failed read ends here, before `HandBack`, and sets no text. GetFCStateCust has no such
        // test, so there `HandBack` sets the empty text.
        return reply && HandBack(out, reply, Characters);
    });
}

qk_bool SetFSPulse(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port) {
    return Guarded(
        [&] { return ErrUnit_SendCommand(port, At(position), kPulseFS, Byte(a) + Byte(b) + Byte(c)); });
}

qk_bool SetFCState(int32_t position, uint8_t port, const char* states) {
    return Guarded([&] {
        // Field 1 of the text holds the states and field 2 a number, but the frame carries the
        // number first. States "101" and number 2 give the data 02h 05h.
        const Bytes bits = PackStates(GetCommaField(Text(states), 1));
        // A second field that is no number counts as 0 and does not stop the command.
        const std::int64_t number = TryTextToInt64(GetCommaField(Text(states), 2)).value_or(0);
        return ErrUnit_SendCommand(port, At(position), kSetFC, Byte(number) + bits);
    });
}

qk_bool SetFCState2020(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] { return SwitchBoard(port, position).Send(kSetFC, Digit(a) + Digit(b)); });
}

qk_bool SetFCStateCust(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] {
        return SendOrLog(SwitchBoard(port, position), kSetFC, Digit(a) + Digit(b), "SetFCStateCust_ERR", "");
    });
}

qk_bool GetFCState(char** states, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{states};
        // Both editions are asked in the same way over the board link; only the decoding differs.
        if (HasOldBoards()) return HandBackChannelBits(out, Ask(SwitchBoard(port, position), kReadFC));
        return HandBackChannelDigits(out, Ask(SwitchBoard(port, position), kReadFC));
    });
}

qk_bool GetFCStateCust(char** states, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{states};
        return HandBack(out, AskOrLog(port, position, kReadFC, "GetFCStateCust_Err"), Characters);
    });
}

qk_bool GetFCStateP(char** values, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{values};
        if (HasOldBoards()) {
            // Eight bytes, written in hex. Newer boards instead have their payload listed in
            // decimal with commas, so the host's text depends on the edition.
            const auto in_hex = [](const UnitReply& reply) { return ToHex(reply.Field(4, 11)); };
            return HandBack(out, Ask(port, At(position), kReadFCP), in_hex);
        }
        const BoardReply reply = Ask(SwitchBoard(port, position), kReadFCP);
        // As in `HandBackChannelDigits`, a failed read of a newer board hands over the reply's
        // `Hex`, here with a false return.
        out.Set(reply ? DecimalBytes(reply) : reply.Hex);
        return reply.Ok;
    });
}

qk_bool GetFCStatePCust(char** values, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{values};
        return HandBack(out, AskOrLog(port, position, kReadFCP, "GetFCStatePCust_Err"), DecimalBytes);
    });
}

qk_bool SetFCAddVolt(int32_t position, int32_t value, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kSetAddVolt, Decimal(value)); });
}

qk_bool GetFCAddVolt(char** value, int32_t position, uint8_t port) {
    return Guarded([&] { return ReadCharacter(TextOut{value}, port, At(position), kReadAddVolt); });
}
