#include "foundation/links/modbus/envelope.h"

#include <random>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kEnvelopeTag = 0xB2;
constexpr std::size_t kHeadSize = 4;

std::string KeyFor(EnvelopeType type) {
    const std::string& session_key = SourceLink().SessionKey;
    return type == EnvelopeType::Registers && !session_key.empty() ? session_key
                                                                   : Config().EnvelopeDefaultKey;
}

// Each byte is added to the cipher byte before it, the first to a random seed, and then XORed with the key.
Bytes B2Encrypt(ByteView plain, std::string_view key) {
    Bytes cipher = Byte(ToByte(std::random_device{}()));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        cipher += Byte(ToByte((plain[i] + cipher[i]) ^ key[i % key.size()]));
    }
    return cipher;
}

Bytes B2Decrypt(ByteView cipher, std::string_view key) {
    Bytes plain;
    for (std::size_t i = 0; i + 1 < cipher.size(); ++i) {
        plain += Byte(ToByte((cipher[i + 1] ^ key[i % key.size()]) - cipher[i]));
    }
    return plain;
}

}  // namespace

std::optional<Bytes> BuildB2Frame(EnvelopeType type, ByteView plain) {
    const std::string key = KeyFor(type);
    if (key.empty()) {
        DebugLog("EnvelopeDefaultKey",
                 "the source demands the envelope: set EnvelopeDefaultKey in [System] of qkcomconf.ini");
        return std::nullopt;
    }
    const Bytes cipher = B2Encrypt(plain, key);
    const Bytes frame = Byte(kEnvelopeTag) + Byte(static_cast<int>(type)) + Word(cipher.size()) + cipher;
    return frame + Crc16Modbus(frame);
}

Bytes DecodeB2Frame(EnvelopeType type, ByteView envelope) {
    const std::string key = KeyFor(type);
    if (key.empty() || envelope.size() < kHeadSize + kCrcSize) return {};
    const ByteView cipher = envelope.substr(kHeadSize, envelope.size() - kHeadSize - kCrcSize);
    return std::cmp_equal(WordAt(envelope, 2), cipher.size()) ? B2Decrypt(cipher, key) : "";
}

// "GET:" is answered with "OLDK=4abcd;": the key behind a digit that gives its length.
std::optional<std::string> FetchSessionKey(const PortHandle& port) {
    const std::optional<Bytes> request = BuildB2Frame(EnvelopeType::KeyExchange, "GET:");
    if (!request) return std::nullopt;
    const auto reply = Retry({6}, [&]() -> std::optional<Bytes> {
        if (!HexSend(port, "FEFEFEFE" + ToHex(*request))) return std::nullopt;
        const std::string hex = HexStrRecvQZ(port, Config().SourceWaittime, FrameRule::Envelope);
        if (IsRecvBad(hex)) return std::nullopt;
        return FromHex(hex);
    });
    if (!reply) return std::nullopt;

    const std::string item = GetKeyValue(DecodeB2Frame(EnvelopeType::KeyExchange, *reply), "OLDK");
    const std::optional<int> length = TryTextToInt(LeftText(item, 1));
    if (!length) return std::nullopt;
    return MidText(item, 2, *length);
}

}  // namespace qkcom
