// The pulse board, a Modbus slave that counts on 32 channels. Its port belongs to the host.
#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "qkcom/peripherals/modbus_peripherals.h"

using namespace qkcom;

namespace {

constexpr int kRunRegister = 0x0010;
constexpr int kCountRegisters = 0x0020;  // two for each channel
constexpr int kChannels = 32;

enum class Run { Stop = 0, Start = 1 };

// Run and mode share the first register and the value takes the next. They travel in one write, so
// a start cannot reach the board ahead of its mode or value.
bool PulseBoard_WriteCmd(qk_handle handle, int slave, Run run, int mode, int value) {
    const Bytes block = Byte(static_cast<int>(run)) + Byte(mode) + Word(value);
    return MWriteMultiRetry(PortHandle{handle}, slave, kRunRegister, block, {3, 0.1});
}

std::string CountList(ByteView registers) {
    ValueList counts;
    // Four bytes make one count, so a full read of 64 registers, 128 bytes, gives 32 counts. The
    // length must be a multiple of four, since remove_prefix may not take more than is left.
    for (; !registers.empty(); registers.remove_prefix(4)) counts.AddText(Cat(DWordAt(registers, 0)));
    return counts.Joined();
}

}  // namespace

qk_bool PulseBoard_Start(qk_handle handle, uint8_t slave, uint8_t mode, int32_t value) {
    return Guarded([&] { return PulseBoard_WriteCmd(handle, slave, Run::Start, mode, value); });
}

qk_bool PulseBoard_Stop(qk_handle handle, uint8_t slave) {
    return Guarded([&] { return PulseBoard_WriteCmd(handle, slave, Run::Stop, 0, 0); });
}

qk_bool PulseBoard_Read(qk_handle handle, uint8_t slave, char** counts) {
    return Guarded([&] {
        const TextOut out{counts};
        const std::optional<Bytes> registers =
            MRead(PortHandle{handle}, slave, kCountRegisters, 2 * kChannels);
        // A failed read empties the host's text, so that counts from an earlier call do not pass
        // for new ones.
        out.Set(registers ? CountList(*registers) : "");
        return registers.has_value();
    });
}
