#include "foundation/links/dlt645.h"

#include "foundation/files/debug_log.h"
#include "foundation/serial/checksums.h"
#include "foundation/text/text.h"

namespace qkcom {

std::string Transform645Bytes(std::string_view hex, Offset645 offset) {
    const int shift = offset == Offset645::Add ? 0x33 : offset == Offset645::Subtract ? -0x33 : 0;
    Bytes bytes = Reversed(FromHex(hex));
    for (char& byte : bytes) byte = static_cast<char>(ToByte(byte + shift));
    return ToHex(bytes);
}

std::string Code645_2007(std::string_view address, std::string_view control, std::string_view identifier,
                         std::string_view data) {
    DebugLog("Code645_2007:header,addr,ctrlcode,dataflag,datamain)",
             Cat(',', address, ',', control, ',', identifier, ',', data));
    const std::string field = Cat(Transform645Bytes(identifier, Offset645::Add), data);
    const std::string body = Cat("68", Transform645Bytes(address, Offset645::None), "68", control,
                                 HexByte(field.size() / 2), field);
    return body + HexSum8(body) + "16";
}

std::optional<Frame645> Decode645Frame(std::string_view hex) {
    const std::size_t start = hex.find("68");
    if (start == std::string_view::npos || start % 2 != 0 || hex.size() < start + 20) return std::nullopt;
    const std::string_view frame = hex.substr(start);
    const auto length = static_cast<std::size_t>(HexToInt(MidText(frame, 19, 2)));
    return Frame645{Transform645Bytes(MidText(frame, 3, 12), Offset645::None), MidText(frame, 17, 2),
                    MidText(frame, 21, 2 * length)};
}

}  // namespace qkcom
