#include "foundation/links/a3_frame.h"

#include <algorithm>

#include "foundation/serial/checksums.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

std::string Framed(std::string_view head, std::string_view body) {
    return Cat(head, HexByte(body.size() / 2 + 1), body, HexSum8(body));
}

}  // namespace

std::string A301Frame(std::string_view body) { return Framed("A301", body); }
std::string A401Frame(std::string_view body) { return Framed("A401", body); }

std::string A3Payload(std::string_view reply) {
    if (reply.size() < 8 || std::ssize(reply) != 2 * (HexToInt(reply.substr(4, 2)) + 3)) return {};
    return std::string{reply.substr(6, reply.size() - 8)};
}

std::vector<std::string> A3Bodies(std::string_view frames) {
    constexpr std::size_t kHeadDigits = 6;
    std::vector<std::string> bodies;
    while (frames.size() >= kHeadDigits) {
        const auto size = static_cast<std::size_t>(2 * (HexToInt(frames.substr(4, 2)) + 3));
        bodies.push_back(A3Payload(frames.substr(0, size)));
        frames.remove_prefix(std::min(size, frames.size()));
    }
    return bodies;
}

}  // namespace qkcom
