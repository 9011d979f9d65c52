// Finding the source and the error-unit bus: every COM port is probed at once, each by a thread of its own,
// because a silent port takes seconds.
#include <atomic>
#include <list>

#include "foundation/exports/boundary.h"
#include "foundation/links/bus/board_link.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/text/text.h"
#include "qkcom/ports.h"

using namespace qkcom;

namespace {

enum PortType { kSourceLine = 0, kErrUnitBus = 2 };

std::vector<int> EnumComPorts() {
    std::vector<int> numbers;
    for (const std::string& name : platform::ListPorts()) {
        if (const std::optional<int> number = TryTextToInt(MidText(name, 4))) numbers.push_back(*number);
    }
    return numbers;
}

class TtaskThread {
public:
    explicit TtaskThread(int port_no) : port_no_(port_no), thread_([this] { Run(); }) {}

    bool Finished() const { return finished_; }
    const std::string& Result() const { return result_; }

private:
    void Run() {
        try {
            if (const auto type = Probe()) {
                result_ = Cat("port,portno=", port_no_, ",porttype=", int{*type}, ';');
            }
        } catch (const std::exception& error) {
            Log("DetectDeviceInfoErr", error.what());
        }
        finished_ = true;
    }

    std::optional<PortType> Probe() const {
        const OpenedPort port = SetSerialPort(port_no_, kDefaultPortSetting);
        Log(port ? Cat("SetSerialPortOK_handle", port.Handle.Value()) : "SetSerialPortError", port.ErrMsg);
        if (!port) return std::nullopt;

        if (MReadNoEncrypt(port.Handle, kSourceSlave, kSourceVersionRegister, 1)) return kSourceLine;
        Log("readSignalSource", "failed");

        const BusRequest clear_first_position{1, kCommonBoard + 1, 0x0C};
        if (BoardCommandByIndex(port_no_, kFourFE, clear_first_position, bus_settings_)) return kErrUnitBus;
        Log("readErrUnit", "failed");
        return std::nullopt;
    }

    void Log(std::string_view tag, std::string_view text) const {
        WriteDebugIniLog(Cat("port", port_no_), tag, text);
    }

    const int port_no_;
    const std::string bus_settings_ = Ports().ErrUnitPortSetting;  // a copy: the host may change it meanwhile
    std::string result_;
    std::atomic<bool> finished_ = false;
    platform::Thread thread_;  // last, so that it starts after and ends before all it uses
};

}  // namespace

qk_bool DetectDeviceInfo(char** found, char** other) {
    return Guarded([&] {
        const TextOut out{found};
        TextOut{other}.Set("");
        out.Set("");

        std::list<TtaskThread> probes;
        for (const int port_no : EnumComPorts()) probes.emplace_back(port_no);
        if (probes.empty()) return;
        while (!std::ranges::all_of(probes, &TtaskThread::Finished)) PumpMessagesOnce();
        Delay(0.2);

        std::string findings;
        for (const TtaskThread& probe : probes) findings += probe.Result();
        out.Set(findings);
    });
}
