/*
 * Lets libmodbus answer requests in a thread of its own while a test reads or presets the same
 * memory. The accessors and the reply share one lock, but the wait for a request does not hold it.
 * By the time a reply reaches the library, the change it confirms is in memory.
 */
#include "tests/pty/modbus_server.h"

#include <array>

namespace sim {

ModbusServer::ModbusServer(const std::filesystem::path& link, int address)
    : terminal_(link),
      context_(modbus_new_rtu("unused", 9600, 'N', 8, 1), modbus_free),
      memory_(modbus_mapping_new(4096, 0, 4096, 4096), modbus_mapping_free) {
    modbus_set_slave(context_.get(), address);
    // libmodbus gets a descriptor that is already open, so the device name and speed given above
    // are not used to open anything.
    modbus_set_socket(context_.get(), terminal_.DeviceEnd());
    // After 20 ms without a request the receive gives up, so that Serve can notice a stop request.
    modbus_set_indication_timeout(context_.get(), 0, 20'000);
    // Started last, when all that Serve uses is ready. As the last member, it is also joined
    // first.
    server_ = std::jthread{[this](const std::stop_token& stop) { Serve(stop); }};
}

int ModbusServer::Coil(int number) {
    const std::scoped_lock lock{memory_lock_};
    return memory_->tab_bits[number];
}

int ModbusServer::Holding(int number) {
    const std::scoped_lock lock{memory_lock_};
    return memory_->tab_registers[number];
}

void ModbusServer::SetHolding(int number, int value) {
    const std::scoped_lock lock{memory_lock_};
    memory_->tab_registers[number] = static_cast<std::uint16_t>(value);
}

void ModbusServer::SetInput(int number, int value) {
    const std::scoped_lock lock{memory_lock_};
    memory_->tab_input_registers[number] = static_cast<std::uint16_t>(value);
}

void ModbusServer::Serve(const std::stop_token& stop) {
    std::array<std::uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> request{};
    while (!stop.stop_requested()) {
        const int size = modbus_receive(context_.get(), request.data());
        const std::scoped_lock lock{memory_lock_};
        // The size is -1 after a time-out or a damaged request and 0 for a request to another
        // slave; both go unanswered.
        if (size > 0) modbus_reply(context_.get(), request.data(), size, memory_.get());
    }
}

}  // namespace sim
