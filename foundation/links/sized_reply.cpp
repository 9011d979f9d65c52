#include "foundation/links/sized_reply.h"

#include <algorithm>

#include "foundation/links/modbus/source_link.h"
#include "foundation/text/text.h"

namespace qkcom {

FirstByte EncryptAwareFirstByte() {
    return SourceLink().EncryptEnabled ? FirstByte::BelowPreamble : FirstByte::KnownAddress;
}

std::size_t ReplySize::Of(ByteView begun) const {
    if (!count_at) return bytes;
    return begun.size() > *count_at ? bytes + ByteAt(begun, *count_at) : 0;
}

bool SizedReply::Take(ByteView bytes) {
    content_ += bytes;
    while (!content_.empty() && !MayBegin(content_)) content_.erase(0, 1);
    const std::size_t size = size_.Of(content_);
    if (size == 0 || content_.size() < size) return false;
    content_.resize(size);
    return true;
}

bool SizedReply::MayBegin(ByteView begun) const {
    const ByteView seen = begun.substr(std::min(head_at_, begun.size()), head_.size());
    if (!ByteView{head_}.starts_with(seen)) return false;
    if (head_at_ == 0 && !head_.empty()) return true;
    const int first = ByteAt(begun, 0);
    return first_byte_ == FirstByte::BelowPreamble ? first < 0xE0
                                                   : IsOneOf(first, 0x01, 0x02, 0x37, 0x92, 0xB1, 0xB2);
}

}  // namespace qkcom
