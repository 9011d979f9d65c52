// The checksums of the bench's protocols.
#pragma once

#include <string>
#include <string_view>

#include "foundation/text/bytes.h"

namespace qkcom {

// CRC-16/MODBUS as it goes on the wire, the low byte first: 01 03 00 00 00 01 gives 84 0A.
inline constexpr std::size_t kCrcSize = 2;
Bytes Crc16Modbus(ByteView bytes);
std::string Crc16ModbusHex(std::string_view hex);

// Whether a frame ends in the CRC of what stands before.
bool CheckCrc16(ByteView frame);
bool CheckModbusCRCHex(std::string_view hex);

// The sum of the bytes, modulo 256.
Bytes Sum8(ByteView bytes);
std::string HexSum8(std::string_view hex);

// The sum modulo 65536 as four hex digits, for the RD-31 and RX-30.
std::string HexSum16(std::string_view hex);

// Puts FFh minus the sum of all bytes in front of the last one, for the VX meters.
std::string InsertFFSum(std::string_view hex);

}  // namespace qkcom
