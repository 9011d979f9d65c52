// COM ports through the Windows communications API, without overlapped I/O.
#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace qkcom::platform {
namespace {

// OpenPort passes this for the receive and the transmit queue alike. To SetupComm it is a
// recommendation, not a guarantee.
constexpr DWORD kDriverQueueSize = 4096;

// NOLINTNEXTLINE(performance-no-int-to-ptr): handles travel through the C interface as integers.
HANDLE Native(Handle port) { return reinterpret_cast<HANDLE>(port); }

// A value that matches none of the named cases becomes even parity, so a bad setting is not
// reported from here.
BYTE NativeParity(Parity parity) {
    switch (parity) {
        case Parity::None: return NOPARITY;
        case Parity::Odd: return ODDPARITY;
        case Parity::Mark: return MARKPARITY;
        case Parity::Space: return SPACEPARITY;
        default: return EVENPARITY;
    }
}

BYTE NativeStopBits(StopBits stop_bits) {
    switch (stop_bits) {
        case StopBits::OneAndAHalf: return ONE5STOPBITS;
        case StopBits::Two: return TWOSTOPBITS;
        default: return ONESTOPBIT;
    }
}

// ConfigurePort and ChangeBaudRate edit this copy and write it back whole, so fields they do not
// touch, such as flow control, keep their present values. GetCommState needs DCBlength filled in
// first.
std::optional<DCB> StateOf(Handle port) {
    DCB state{};
    state.DCBlength = sizeof state;
    if (!GetCommState(Native(port), &state)) return std::nullopt;
    return state;
}

}  // namespace

std::vector<std::string> ListPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    // A key that cannot be opened gives an empty list, not an error.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, R"(HARDWARE\DEVICEMAP\SERIALCOMM)", 0, KEY_READ, &key) != 0) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        std::array<char, 1024> device{};
        std::array<char, 64> name{};
        // Both sizes are set afresh in each round, because RegEnumValueA overwrites them with the
        // lengths it found.
        DWORD device_size = device.size();
        // One byte is held back: a name stored without its terminator fills at most 63 of the 64
        // bytes and still ends in a zero.
        DWORD name_size = name.size() - 1;
        DWORD type = 0;
        const LSTATUS status = RegEnumValueA(key, index, device.data(), &device_size, nullptr, &type,
                                             reinterpret_cast<BYTE*>(name.data()), &name_size);
        // An entry too long for the buffers is skipped and the enumeration goes on; any other
        // status, the end of the list included, stops it.
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
        if (status == ERROR_SUCCESS && type == REG_SZ) names.emplace_back(name.data());
    }
    RegCloseKey(key);
    return names;
}

Handle OpenPort(int number) {
    // The device prefix is what makes numbers above 9 work: 12 gives \\.\COM12, while a bare COM12
    // would not be found.
    const std::string device = R"(\\.\COM)" + std::to_string(number);
    HANDLE port =
        CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The invalid handle is -1 on Windows; callers get 0 for every failure instead.
    if (port == INVALID_HANDLE_VALUE) return 0;
    if (!SetupComm(port, kDriverQueueSize, kDriverQueueSize)) {
        CloseHandle(port);
        return 0;
    }
    return reinterpret_cast<Handle>(port);
}

void ClosePort(Handle port) { CloseHandle(Native(port)); }

bool ConfigurePort(Handle port, const LineSettings& settings) {
    std::optional<DCB> state = StateOf(port);
    // Checked before the cast to a byte, which would turn 264 into a valid-looking 8.
    if (!state || settings.data_bits < 0 || settings.data_bits > MAXBYTE) return false;
    state->BaudRate = static_cast<DWORD>(settings.baud);
    state->Parity = NativeParity(settings.parity);
    state->ByteSize = static_cast<BYTE>(settings.data_bits);
    state->StopBits = NativeStopBits(settings.stop_bits);
    return SetCommState(Native(port), &*state);
}

std::optional<int> BaudRate(Handle port) {
    const std::optional<DCB> state = StateOf(port);
    if (!state) return std::nullopt;
    return static_cast<int>(state->BaudRate);
}

bool ChangeBaudRate(Handle port, int baud) {
    std::optional<DCB> state = StateOf(port);
    if (!state) return false;
    state->BaudRate = static_cast<DWORD>(baud);
    return SetCommState(Native(port), &*state);
}

bool WritePort(Handle port, std::string_view bytes) {
    // A write time-out can end WriteFile successfully with fewer bytes sent, so the count is
    // compared too.
    DWORD written = 0;
    return WriteFile(Native(port), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::chrono::nanoseconds CharacterTime(Handle port) {
    const std::optional<DCB> state = StateOf(port);
    if (!state || state->BaudRate == 0) return {};
    const double stop_bits = state->StopBits == ONESTOPBIT ? 1 : state->StopBits == TWOSTOPBITS ? 2 : 1.5;
    // The leading 1 is the start bit. At 9600 baud with 8 data bits, no parity and one stop bit
    // this is 10 bits, about 1.04 ms.
    const double bits = 1 + state->ByteSize + (state->Parity == NOPARITY ? 0 : 1) + stop_bits;
    return std::chrono::round<std::chrono::nanoseconds>(
        std::chrono::duration<double>{bits / state->BaudRate});
}

// Asking for no more than is queued keeps ReadFile from waiting, whatever time-outs the driver has.
std::string ReadPort(Handle port, std::size_t limit) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(Native(port), &errors, &status) || status.cbInQue == 0) return {};
    std::string bytes(std::min<std::size_t>(status.cbInQue, limit), '\0');
    DWORD count = 0;
    if (!ReadFile(Native(port), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) return {};
    bytes.resize(count);
    return bytes;
}

}  // namespace qkcom::platform
