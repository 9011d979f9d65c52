// A real Modbus RTU slave, libmodbus, on a pseudo-terminal.
#pragma once

#include <modbus.h>

#include <mutex>
#include <thread>

#include "tests/pty/pseudo_terminal.h"

namespace sim {

class ModbusServer {
public:
    // It has 4096 coils, holding registers and input registers, from address 0 on.
    ModbusServer(const std::filesystem::path& link, int address);

    int Coil(int number);
    int Holding(int number);
    void SetHolding(int number, int value);
    void SetInput(int number, int value);

private:
    void Serve(const std::stop_token& stop);

    PseudoTerminal terminal_;
    std::unique_ptr<modbus_t, decltype(&modbus_free)> context_;
    std::unique_ptr<modbus_mapping_t, decltype(&modbus_mapping_free)> memory_;
    std::mutex memory_lock_;
    std::jthread server_;
};

}  // namespace sim
