#include "foundation/serial/checksums.h"

namespace qkcom {
namespace {

int SumOf(ByteView bytes) {
    int sum = 0;
    for (const unsigned char byte : bytes) sum += byte;
    return sum;
}

}  // namespace

Bytes Crc16Modbus(ByteView bytes) {
    unsigned crc = 0xFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? crc >> 1 ^ 0xA001 : crc >> 1;
    }
    return Byte(crc & 0xFF) + Byte(crc >> 8);
}

std::string Crc16ModbusHex(std::string_view hex) { return ToHex(Crc16Modbus(FromHex(hex))); }

bool CheckCrc16(ByteView frame) {
    return frame.size() >= kCrcSize && frame.ends_with(Crc16Modbus(frame.substr(0, frame.size() - kCrcSize)));
}

bool CheckModbusCRCHex(std::string_view hex) { return CheckCrc16(FromHex(hex)); }

Bytes Sum8(ByteView bytes) { return Byte(ToByte(SumOf(bytes))); }

std::string HexSum8(std::string_view hex) { return hex.size() % 2 == 0 ? ToHex(Sum8(FromHex(hex))) : "00"; }

std::string HexSum16(std::string_view hex) { return HexWord(SumOf(FromHex(hex)) % 0x10000); }

std::string InsertFFSum(std::string_view hex) {
    Bytes bytes = FromHex(hex);
    return ToHex(bytes.insert(bytes.size() - 1, Byte(0xFF - ToByte(SumOf(bytes)))));
}

}  // namespace qkcom
