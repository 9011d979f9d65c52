/* The bluetooth test module, and the bluetooth unit that is commanded with DL/T 645 frames (the _CSG
 * functions). Each is on a port of its own, and no exchange is repeated.
 *
 * `message` says why a command failed, such as "open port failed", and may quote the whole reply: give it
 * room for 8320 bytes. The values `a` to `f` and `channel` are 0 to 255 unless a function says otherwise;
 * with any other the command is false and sends nothing.
 */
#ifndef QKCOM_BLUETOOTH_H
#define QKCOM_BLUETOOTH_H

#include "../types.h"

/* --- The test module, at "9600,E,8,1" ---
 *
 * The message is empty on success, "Recv_Bad" after 3 s of silence, begins with "frame decode failed" for a
 * damaged reply, and is "data=" and the module's answer in hex for a refusal. A reply that names another
 * command than the one sent came late, and is passed over. */

/* Resets the module. */
QKCOM_API qk_bool BtReset(char** message, uint8_t port);

/* Connects to the meter with this address of 12 digits. The module has 6 s to answer. */
QKCOM_API qk_bool BtConnectMeter(char** message, const char* meter_address, uint8_t port);

/* Sets the meter's channel. `flag` is ignored: the module always gets 1 in its place. */
QKCOM_API qk_bool BtSetMeterChannel(char** message, int32_t a, int32_t b, int32_t c, int32_t d, int32_t flag,
                                    int32_t f, uint8_t port);

/* Sets the module's channel. */
QKCOM_API qk_bool BtSetChannel(char** message, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t port);

/* Placeholders that do nothing. Each returns the low byte of `value`. */
QKCOM_API uint8_t BtSetBauteRate(char** message, int32_t value);
QKCOM_API uint8_t BtReadManageModuleVersion(char** message, int32_t value);
QKCOM_API uint8_t BtReadBtModuleVersion(char** message, int32_t value);
QKCOM_API uint8_t BtPreProcess(char** message, int32_t value);

/* --- The DL/T 645 unit ---
 *
 * A MAC is 12 hex digits, with or without ":" between them. `settings` is a text such as "9600,E,8,1". The
 * unit has 60 s to answer. On success the message gives the seconds it took and its reply,
 * "BtConnectMeter_CSG=delaytime:1.250 frame:68...16"; for a refusal it begins with "bluetooth state=". A MAC
 * whose meter address (btMACToAddress) is not 12 digits long is refused with "meterAddress is not right!",
 * and nothing is sent. */

/* Connects the local MAC to the slave MAC on a channel. */
QKCOM_API qk_bool BtConnectMeter_CSG(char** message, const char* local_mac, const char* slave_mac,
                                     const char* settings, int32_t channel, uint8_t port);

/* Sets the meter's channel. `c` to `f` are bits 0 to 3 of a mask, each set by the value 1 only; when none is
 * set, the command goes out without `a`, `b` and the mask. */
QKCOM_API qk_bool BtSetMeterChannel_CSG(char** message, const char* meter_mac, const char* settings,
                                        int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                        uint8_t port);

/* --- Addresses ---
 *
 * The library owns the text that these return; it is valid until the same function is called again. It is
 * empty unless the argument is 12 characters long and converts. */

/* "C", the hex digit `n` (0 to 15) and the address in ten hex digits: "123456789012" and 5 give
 * "C51CBE991A14". */
QKCOM_API const char* btAddressToMAC(const char* meter_address, int32_t n);

/* The last ten hex digits of the MAC as a decimal number of 12 digits, or 13 when it needs them. */
QKCOM_API const char* btMACToAddress(const char* mac);

#endif
