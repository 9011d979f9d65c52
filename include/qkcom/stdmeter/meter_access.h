/* Direct access to a standard meter: the registers of the VD-6222 meters, and any frame of the RD-31 and
 * RX-30.
 *
 * A VD-6222 is Modbus slave 55 on the source's line, so `port` is the source's. Register numbers are
 * hexadecimal texts such as "40C", values decimal texts such as "1.5". A write has three tries, and is false
 * with nothing sent when a text is no such number.
 */
#ifndef QKCOM_METER_ACCESS_H
#define QKCOM_METER_ACCESS_H

#include "../types.h"

/* Writes the low 16 bits of `value` times 10000, cut to a whole number, to one register. Since that may hold
 * a range, the meter's ranges then count as unknown, as after Set_Standard_Meter_Range. */
QKCOM_API qk_bool Set_VD6222_Register(const char* register_no, const char* value, uint8_t port);

/* With `spec` "5C", writes `value` times 10000 to two registers, the high word first. With any second field,
 * as in "5C,1", writes `value` itself to one. Fractions are cut and a negative number goes out in two's
 * complement; one that does not fit is false, with nothing sent. A write leaves the ranges unknown too. */
QKCOM_API qk_bool Set_VD6222_Register_More(const char* spec, const char* value, uint8_t port);

/* With `spec` "0", reads two registers, the low word first, and gives their signed value divided by 10000:
 * "220.0000". With any second field, as in "5C,1", gives one register as an unsigned number: "3". `text` is
 * the buffer itself (room: 16 bytes). True once the port is open: a failed read gives "RECV_BAD". */
QKCOM_API qk_bool Read_VD6222_Register(char* text, const char* spec, uint8_t port);

/* Writes the low 16 bits of `value` to the wiring register 400h: 0 for four-wire, 1 for three-wire. */
QKCOM_API qk_bool SetVD6222Phase(int32_t value, uint8_t port);

/* Sends one frame to the RD-31 or RX-30 on `port`, at 57600 baud and with up to three tries: the bytes `head`
 * (A6h) and `command`, the length, `payload` (hex text, two digits a byte) and the sum. `reply` gets the last
 * reply whole, `data` the data bytes of a data reply or an empty text, both as hex text (room: 8202 bytes
 * each). A reply repeats its command: one that names another command came late, and is passed over.
 *
 * Returns 0 for an acknowledgement or data, the meter's code for an error reply, and -1 otherwise. After
 * silence `reply` ends in "RECV_BAD". For a malformed payload nothing is sent and both texts are empty; when
 * the port does not open they are left alone. */
QKCOM_API int32_t RadianComm(char** reply, char** data, uint8_t head, uint8_t command, const char* payload,
                             int32_t port);

#endif
