/*
 * Checks the CRC of a request, serves the bare request and puts a CRC on the reply; an empty reply
 * means silence. Writes are logged first and then go through the virtual Write, and reads through
 * the virtual Read, so a derived class can change what an access does without touching framing or
 * log.
 */
#include "tests/sim/instruments/modbus_slave.h"

namespace sim {

Bytes ModbusSlave::Answer(const Bytes& request) {
    const Bytes frame = HasCrc(request) ? request : AfterPreamble(request);
    const Bytes reply = HasCrc(frame) ? Serve(frame.substr(0, frame.size() - 2)) : "";
    return reply.empty() ? "" : WithCrc(reply);
}

void ModbusSlave::Set(int first, const Bytes& data) {
    // An odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        registers[first++] = static_cast<int>(Number(data, i, 2));
    }
}

std::vector<std::string> ModbusSlave::TakeWrites() {
    std::vector<std::string> spelled;
    for (; taken_ < writes.size(); ++taken_) {
        spelled.push_back(Spell(Field(writes[taken_].first, 2)).erase(2, 1) + ": " +
                          Spell(writes[taken_].data));
    }
    return spelled;
}

Bytes ModbusSlave::Serve(const Bytes& request) {
    if (request.size() < 6 || Field(address_) != request.substr(0, 1)) return {};
    const std::uint32_t function = Number(request, 1);
    const int first = static_cast<int>(Number(request, 2, 2));
    const std::size_t count = Number(request, 4, 2);
    const bool is_read = function == 3 || function == 4;
    const bool is_single = function == 5 || function == 6;
    const bool is_block =
        function == 16 && request.size() == 7 + 2 * count && Number(request, 6) == 2 * count % 256;
    if (refused.contains(first) || !(is_read || is_single || is_block)) {
        // An exception reply has the top bit of the function set, so function 3 comes back as
        // 0x83.
        return Field(address_) + Field(function | 0x80) + Field(2);
    }
    if (is_read) return request.substr(0, 2) + Field(2 * count) + Read(first, static_cast<int>(count));

    const Bytes data = request.substr(is_single ? 4 : 7);
    writes.push_back({first, data, Seconds()});
    Write(first, data);
    return request.substr(0, 6);
}

Bytes ModbusSlave::Read(int first, int count) {
    Bytes data;
    for (int i = 0; i < count; ++i) data += Field(registers[first + i], 2);
    return data;
}

}  // namespace sim
