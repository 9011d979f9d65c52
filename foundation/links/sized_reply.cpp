#include "foundation/links/sized_reply.h"

#include "foundation/links/modbus/source_link.h"
#include "foundation/text/text.h"

namespace qkcom {

FirstByte EncryptAwareFirstByte() {
    return SourceLink().EncryptEnabled ? FirstByte::BelowPreamble : FirstByte::KnownAddress;
}

bool SizedReply::Take(ByteView bytes) {
    while (content_.empty() && !bytes.empty() && !MayBeginWith(ByteAt(bytes, 0))) bytes.remove_prefix(1);
    content_ += bytes.substr(0, size_ - content_.size());
    return content_.size() == size_;
}

bool SizedReply::MayBeginWith(int byte) const {
    if (byte == asked_) return true;
    return first_byte_ == FirstByte::BelowPreamble ? byte < 0xE0
                                                   : IsOneOf(byte, 0x01, 0x02, 0x37, 0x92, 0xB1, 0xB2);
}

}  // namespace qkcom
