#include "foundation/links/bus/bus_frame.h"

#include "foundation/serial/checksums.h"

namespace qkcom {

Bytes ErrUnitFrame(const BusRequest& request) {
    const Bytes body = Byte(request.Cmd) + request.Data;
    return Byte(request.Kind) + Byte(request.Addr) + Byte(body.size() + 5) + body + Sum8(body) + '\x17';
}

bool IsIntactFrame(ByteView frame) {
    return frame.size() >= 5 && frame.ends_with('\x17') &&
           frame.substr(frame.size() - 2, 1) == Sum8(frame.substr(3, frame.size() - 5));
}

Bytes ErrUnitFrameCR(const BusRequest& request) {
    const Bytes body = Byte(request.Data.size() + 3) + Byte(request.Cmd) + request.Data;
    return Byte(request.Kind) + Byte(request.Addr) + body + Sum8(body) + "\x17\r";
}

}  // namespace qkcom
