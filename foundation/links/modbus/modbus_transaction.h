// One Modbus RTU request and its reply. The source wants a wake-up preamble, or its frames in the envelope:
//
//     F9 F9 F9 F9 F9  B1 03 00 00 00 01 9E 3A
//     FE FE FE FE FE  envelope of "COMP:" B1 03 00 00 00 01 ";"
//
// A reply is known by its head: the slave's address, the function, and the echo of a write. Then it is judged
// by its length and CRC; an exception reply has another head and counts as none.
#pragma once

#include <functional>

#include "foundation/serial/port_handle.h"
#include "foundation/text/bytes.h"

namespace qkcom {

enum ModbusFunction {
    kReadCoils = 1,
    kReadHolding = 3,
    kReadInput = 4,
    kWriteCoil = 5,
    kWriteSingle = 6,
    kWriteMulti = 16
};

enum class ModbusPath {
    EncryptAware,  // frames to the source are enveloped when it has asked for that
    Plain,
};

// Asked at the last moment before a frame is written, after every wait: true withdraws the request.
using Withdrawn = std::function<bool()>;

struct ModbusReply {
    enum class Status { Good, Missing, BadCrc, NotFromSource, TakenBack };

    Status status = Status::Missing;
    Bytes frame{};  // with its CRC

    explicit operator bool() const { return status == Status::Good; }
};

// `request` comes without its CRC; what it asks tells the length of its reply.
ModbusReply Transact(const PortHandle& port, ModbusPath path, const Bytes& request,
                     const Withdrawn& withdrawn = {});

}  // namespace qkcom
