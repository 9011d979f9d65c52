// The register link: the Modbus master for the source, the Modbus meters and the boards. A read hands back
// two bytes a register, the high one first. An argument that does not fit its field throws before anything
// is sent.
#pragma once

#include <optional>
#include <string>

#include "foundation/links/modbus/modbus_transaction.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/wait.h"

namespace qkcom {

// --- The encrypt-aware path ---

// Function 3, three tries. Asks the source first before the first talk to it, and before any slave's read
// while nothing is known of its generation.
std::optional<Bytes> MRead(const PortHandle& port, int slave, int first_register, int count);

// MRead as hex text, or "RECV_BAD".
std::string ReadRegsHex_Slave(const PortHandle& port, int slave, int first_register, int count);
inline std::string ReadRegsHex(const PortHandle& port, int first_register, int count) {
    return ReadRegsHex_Slave(port, kSourceSlave, first_register, count);
}

// Function 6, one try. Silence from an enveloped source on its own line renegotiates the envelope, once in a
// call of the host's: the source may have restarted.
bool MWriteSingle(const PortHandle& port, int slave, int register_no, int value);

// Function 16. Asks the source first as MRead does, and renegotiates the envelope after a try to the source
// on its own line that failed, unless the source has been asked already in this call of the host's. Once
// withdrawn, it writes no more and is false.
bool MWriteMultiRetry(const PortHandle& port, int slave, int first_register, ByteView data, Tries tries,
                      const Withdrawn& withdrawn = {});

// Function 16 from hex text: to the source as MWriteMultiRetry, to any other slave without detection or
// renegotiation.
bool MWriteMultiHexRetry(const PortHandle& port, int slave, int first_register, std::string_view hex,
                         Tries tries, const Withdrawn& withdrawn = {});

// --- The plain path ---

// Functions 3, 1 and 4. A reply to function 1 is as long as its byte count says: Modbus packs eight coils in
// a byte, and some of the bench's devices pad that to a word.
std::optional<Bytes> MReadNoEncrypt(const PortHandle& port, int slave, int first_register, int count,
                                    Tries tries = {1});
std::optional<Bytes> MRead01NoEncrypt(const PortHandle& port, int slave, int first_coil, int count,
                                      Tries tries);
std::optional<Bytes> MRead04NoEncrypt(const PortHandle& port, int slave, int first_register, int count,
                                      Tries tries);

// One MReadNoEncrypt of the source as hex text, or "RECV_BAD".
std::string ReadRegsHex_Plain(const PortHandle& port, int first_register, int count);

// Function 16.
bool MWriteMultiRetry_Plain(const PortHandle& port, int slave, int first_register, ByteView data, Tries tries,
                            const Withdrawn& withdrawn = {});

// Function 5. Slave 0 is a broadcast: it goes out once for each try and, unanswered, is false.
bool MWriteCoilRetry(const PortHandle& port, int slave, int coil, bool on, Tries tries);

}  // namespace qkcom
