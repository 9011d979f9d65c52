#include "foundation/links/bus/bus_frame.h"

#include "foundation/serial/checksums.h"

namespace qkcom {

Bytes ErrUnitFrame(const BusRequest& request) {
    const Bytes body = Byte(request.Cmd) + request.Data;
    return Byte(request.Kind) + Byte(request.Addr) + Byte(body.size() + 5) + body + Sum8(body) + '\x17';
}

Bytes ErrUnitFrameCR(const BusRequest& request) {
    const Bytes body = Byte(request.Data.size() + 3) + Byte(request.Cmd) + request.Data;
    return Byte(request.Kind) + Byte(request.Addr) + body + Sum8(body) + "\x17\r";
}

}  // namespace qkcom
