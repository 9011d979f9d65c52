// The C boundary. Inside the library a conversion that fails throws; Guarded turns that into the export's
// failure result. Take the host's pointers first, so that a null one fails before anything is sent:
//
//     qk_bool ReadSomething(char** text, int32_t* count, uint8_t port) {
//         return Guarded([&] {
//             TextOut out{text};
//             int32_t& number = Out(count);
//             ...
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/files/debug_log.h"
#include "foundation/state/host_call.h"
#include "platform/platform.h"
#include "qkcom/types.h"

namespace qkcom {

template <class Result>
Result Guarded(Result failure, auto&& body) noexcept {
    const HostCall call;
    Result result = failure;
    const auto run = [&] {
        try {
            result = static_cast<Result>(body());
        } catch (const std::exception& error) {
            DebugLog("exception", error.what());
        }
    };
    platform::WithDefaultArithmetic(std::cref(run));
    return result;
}

// For an export whose failure result is false or 0. A body without a result counts as true.
auto Guarded(auto&& body) noexcept {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
        return Guarded(false, [&] {
            body();
            return true;
        });
    } else if constexpr (std::is_scalar_v<Result>) {
        return Guarded(Result{}, body);
    } else {
        return Guarded(false, body);  // an optional, a reply: true when there is one
    }
}

// A text from the host, copied, since its handlers may change the buffer during a wait.
inline std::string Text(const char* text) { return text ? text : ""; }

// Some setters take their Boolean as a 32-bit integer of which only the low byte is defined.
constexpr bool LowByteIsSet(std::int32_t flag) { return (flag & 0xFF) != 0; }

// The host's variable behind a result pointer.
template <class T>
T& Out(T* pointer) {
    if (!pointer) throw std::invalid_argument("null pointer");
    return *pointer;
}

// The host's buffer for a text result.
class TextOut {
public:
    explicit TextOut(char** pointer) : TextOut(Out(pointer)) {}
    explicit TextOut(char* buffer) : buffer_(&Out(buffer)) {}

    void Set(std::string_view text) const { buffer_[text.copy(buffer_, text.size())] = '\0'; }

    // What the host put there, for the exports that take a request this way.
    std::string Get() const { return buffer_; }

private:
    char* buffer_;
};

}  // namespace qkcom
