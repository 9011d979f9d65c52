// Replies whose length is known in advance, or told by a byte of their own: those of the register link and of
// the error units.
#pragma once

#include <optional>
#include <utility>

#include "foundation/text/bytes.h"

namespace qkcom {

// Which byte may begin a reply; whatever comes before it is preamble or noise.
enum class FirstByte {
    KnownAddress,   // 01h, 02h, 37h, 92h, B1h or B2h
    BelowPreamble,  // any below E0h
};

// The rule of the receives that know of the envelope: they are lenient only while it is in use.
FirstByte EncryptAwareFirstByte();

// A reply's length: a fixed number of bytes, or as many as one of its bytes counts and `bytes` beside them.
struct ReplySize {
    std::size_t bytes;
    std::optional<std::size_t> count_at{};

    // Of the reply that begins so; 0 while its counting byte has not come.
    std::size_t Of(ByteView begun) const;
};

// The reply to one request. Several devices share a line, and one that answers late answers into the next
// request's wait: the reply awaited is known by its head, the bytes that only the device asked sends there.
// Whatever has another head is passed over, and the receive goes on.
class SizedReply {
public:
    // `head` stands from byte `head_at` on. A head from the first byte on also decides which byte begins the
    // reply.
    SizedReply(ReplySize size, FirstByte first_byte, Bytes head = {}, std::size_t head_at = 0)
        : size_(size), first_byte_(first_byte), head_(std::move(head)), head_at_(head_at) {}

    // True once the reply is whole; what follows it is dropped.
    bool Take(ByteView bytes);

    // What has come of it so far.
    const Bytes& Content() const { return content_; }

private:
    bool MayBegin(ByteView begun) const;

    ReplySize size_;
    FirstByte first_byte_;
    Bytes head_;
    std::size_t head_at_;
    Bytes content_;
};

}  // namespace qkcom
