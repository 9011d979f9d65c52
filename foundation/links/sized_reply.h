// Replies whose length is known in advance: those of the register link and of the error units.
#pragma once

#include <optional>

#include "foundation/text/bytes.h"

namespace qkcom {

// Which byte may begin a reply; whatever comes before it is preamble or noise. The address of the slave that
// was asked may always begin its reply.
enum class FirstByte {
    KnownAddress,   // 01h, 02h, 37h, 92h, B1h or B2h
    BelowPreamble,  // any below E0h
};

// The rule of the receives that know of the envelope: they are lenient only while it is in use.
FirstByte EncryptAwareFirstByte();

class SizedReply {
public:
    SizedReply(std::size_t size, FirstByte first_byte, std::optional<int> asked = {})
        : size_(size), first_byte_(first_byte), asked_(asked) {}

    // True once the reply is whole; what follows it is dropped.
    bool Take(ByteView bytes);

    // What has come of it so far.
    const Bytes& Content() const { return content_; }

private:
    bool MayBeginWith(int byte) const;

    std::size_t size_;
    FirstByte first_byte_;
    std::optional<int> asked_;
    Bytes content_;
};

}  // namespace qkcom
