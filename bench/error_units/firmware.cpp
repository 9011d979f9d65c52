// The error units' firmware: its version, and the transfer of a new image. The boot loader has frames of its
// own, without a length byte. After five FEh:
//
//     01 address 10 03                                         0D    enter the upgrade
//     01 address 10 04 parameter(4)                            0D
//     01 address 10 05 number size(2) count data ... sum       0D    one block
#include "qkcom/error_units/firmware.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "bench/bus/board.h"
#include "bench/bus/unit_bus.h"
#include "foundation/exports/boundary.h"
#include "foundation/files/ini_file.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/frame_rules.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"

using namespace qkcom;

namespace {

enum Step { kEnter = 0x03, kParameter = 0x04, kBlock = 0x05 };

constexpr std::size_t kBlockSize = 1024;

struct UpgradeState {
    std::atomic<double> ErrUnitUpgradeStage = 0;  // percent
    std::atomic<bool> ErrUnitUpgradeRunning = false;
};

UpgradeState& Upgrade() { return LibraryState<UpgradeState>(); }

// The boot loader of one unit, or those of all, which do not answer.
class BootLoader {
public:
    BootLoader(int32_t index, int32_t port_no)
        : to_all_(index == 0),
          address_(Byte(to_all_ ? kBroadcast : std::int64_t{kCommonBoard} + std::max(index, 0))),
          port_(UnitBus{port_no}.Port()) {}

    bool IsOpen() const { return static_cast<bool>(port_); }
    bool IsBroadcast() const { return to_all_; }

    bool Send(Step step, const Bytes& data) const {
        return HexSend(port_,
                       Cat(kFiveFE, "01", ToHex(address_), "10", HexByte(int{step}), ToHex(data), "0D"));
    }

    // The reply as hex text, or a failure text.
    std::string Ask(Step step, const Bytes& data, double timeout) const {
        return Send(step, data) ? HexStrRecvQZ(port_, timeout, FrameRule::Firmware) : kRecvBad;
    }

private:
    bool to_all_;
    Bytes address_;
    PortHandle port_;
};

// A boot loader refuses a block with 00 in the third byte from the kind byte on (01 address 00 ... 17),
// whatever preamble or noise comes before.
bool IsRefusal(std::string_view reply) { return MidText(FromByte(reply, "01"), 5, 2) == "00"; }

bool ConnectStep(const BootLoader& loader, Step step, const Bytes& data, double pause) {
    const bool done =
        loader.IsBroadcast() ? loader.Send(step, data) : !IsRecvBad(loader.Ask(step, data, 2.0));
    Delay(pause);
    if (!done) DebugLog("connect errunit", HexByte(int{step}) + "err");
    return done;
}

// The data of the block frames. Throws when there are more than a byte can number.
std::vector<Bytes> CutIntoBlocks(const Bytes& image) {
    const std::size_t count = (image.size() + kBlockSize - 1) / kBlockSize;
    std::vector<Bytes> blocks;
    for (std::size_t index = 0; index < count; ++index) {
        const Bytes data = image.substr(index * kBlockSize, kBlockSize);
        const Bytes block = Byte(index + 1) + Word(data.size()) + Byte(count) + data;
        blocks.push_back(block + Sum8(block));
    }
    return blocks;
}

bool Transfer(const BootLoader& loader, const std::vector<Bytes>& blocks, double block_delay) {
    UpgradeState& upgrade = Upgrade();
    upgrade.ErrUnitUpgradeRunning = true;
    upgrade.ErrUnitUpgradeStage = 0.1;
    const std::string tag = Cat("ErrUnitUpgrade", blocks.size());
    for (std::size_t number = 1; number <= blocks.size(); ++number) {
        if (!upgrade.ErrUnitUpgradeRunning) return true;
        const Bytes& block = blocks[number - 1];
        if (loader.IsBroadcast()) {
            if (!loader.Send(kBlock, block)) return false;
            DebugLog(tag, Cat(number));
            Delay(block_delay);
        } else {
            const std::string reply = loader.Ask(kBlock, block, 3.0);
            if (IsRecvBad(reply) || IsRefusal(reply)) return false;
            DebugLog(tag, reply);
            upgrade.ErrUnitUpgradeStage =
                static_cast<double>(number * 100) / static_cast<double>(blocks.size());
        }
    }
    upgrade.ErrUnitUpgradeStage = 100;
    upgrade.ErrUnitUpgradeRunning = false;
    return true;
}

}  // namespace

qk_bool ReadErrUnitVersion(char** version, char** info, int32_t index, int32_t port) {
    return Guarded([&] {
        const TextOut version_out{version};
        const TextOut info_out{info};
        const BoardReply reply = Board{ToByte(port), At(index)}.Send(0x01);
        version_out.Set("");
        info_out.Set("");
        if (!reply) return false;
        const std::string fields = Payload(reply);
        const std::string number = GetCommaField(fields, 3);
        if (number.size() != 2) return false;
        version_out.Set(Cat(GetCommaField(fields, 2), 'V', number[0], '.', number[1]));
        info_out.Set(GetCommaField(fields, 1));
        return true;
    });
}

qk_bool ErrUnitUpgradeConnect(int32_t index, int32_t port, int64_t parameter, double pause,
                              uint8_t /*unused*/) {
    return Guarded([&] {
        const Bytes parameter_bytes = DWord(parameter);
        Finite(pause);
        const BootLoader loader{index, port};
        if (!loader.IsOpen()) return false;
        const bool entered = ConnectStep(loader, kEnter, {}, pause);
        return ConnectStep(loader, kParameter, parameter_bytes, pause) && entered;
    });
}

qk_bool ErrUnitUpgrade(int32_t index, int32_t port, const char* file_name, double block_delay) {
    return Guarded([&] {
        const std::string name = Text(file_name);
        Finite(block_delay);
        const BootLoader loader{index, port};
        if (!loader.IsOpen()) {
            DebugLog("ErrUnitUpgrade_opencommport", "failed");
            return false;
        }
        Upgrade().ErrUnitUpgradeStage = 0;
        const std::optional<Bytes> image = ReadWholeFile(platform::PathFromHost(name));
        if (!image) DebugLog("ErrUnitUpgradeErr", Cat("cannot read \"", name, '"'));
        return image && !image->empty() && Transfer(loader, CutIntoBlocks(*image), block_delay);
    });
}

double GetErrUnitUpgradeStage() {
    return Guarded([] { return Upgrade().ErrUnitUpgradeStage.load(); });
}

qk_bool ErrUnitUpgradeStop() {
    return Guarded([] { Upgrade().ErrUnitUpgradeRunning = false; });
}
