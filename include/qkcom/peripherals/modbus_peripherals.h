/* The pulse board, the breaker control box and the auxiliary unit: Modbus RTU slaves on lines of their own.
 *
 * A function is true when its slave has answered. A value that does not fit its field makes it false, with
 * nothing sent.
 */
#ifndef QKCOM_MODBUS_PERIPHERALS_H
#define QKCOM_MODBUS_PERIPHERALS_H

#include "../types.h"

/* --- The pulse board ---
 *
 * `handle` is a port that the host holds, from Open485CommPort for instance. As long as the library knows no
 * source, it first asks for one on that line, which takes some seconds. A board that does not answer leaves
 * the source's link as it is. */

/* Starts counting. `value` is 0 to 65535. */
QKCOM_API qk_bool PulseBoard_Start(qk_handle handle, uint8_t slave, uint8_t mode, int32_t value);

/* Stops counting. */
QKCOM_API qk_bool PulseBoard_Stop(qk_handle handle, uint8_t slave);

/* The counts of channels 1 to 32 joined by ","; an empty text on failure. Room: 352 bytes. */
QKCOM_API qk_bool PulseBoard_Read(qk_handle handle, uint8_t slave, char** counts);

/* --- The breaker control box, at "9600,N,8,1" ---
 *
 * A write to slave 0 is a broadcast: it is sent twice and, since nobody answers it, is false. A read that
 * fails leaves its outputs untouched. */

/* Resets the box (coil 0). */
QKCOM_API qk_bool CB_Reset(uint8_t slave, uint8_t port);

/* Remote control (coil 1) and lock (coil 2): a `flag` of 0 sets the coil, any other value clears it. */
QKCOM_API qk_bool CB_RemoteControl(uint8_t slave, int32_t flag, uint8_t port);
QKCOM_API qk_bool CB_LockControl(uint8_t slave, int32_t flag, uint8_t port);

/* Automatic control (coil 3): here true sets the coil. */
QKCOM_API qk_bool CB_AutoControl(uint8_t slave, qk_bool on, uint8_t port);

/* Writes and reads the four parameters, each 0 to 65535. */
QKCOM_API qk_bool CB_SetPara(uint8_t slave, int32_t p1, int32_t p2, int32_t p3, int32_t p4, uint8_t port);
QKCOM_API qk_bool CB_ReadPara(int32_t* p1, int32_t* p2, int32_t* p3, int32_t* p4, uint8_t slave,
                              uint8_t port);

/* The control state: what the box answers to a read of coil 1, one byte or a padded word, as one number. */
QKCOM_API qk_bool CB_ReadControlState(int32_t* state, uint8_t slave, uint8_t port);

/* The status block: `a` to `d` get its first four registers, `e` gets 0 when the fifth is 15 and else 1. */
QKCOM_API qk_bool CB_ReadControlState1(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                       uint8_t slave, uint8_t port);

/* --- The auxiliary units, at "9600,N,8,1" ---
 *
 * `select_b` is 0 for the unit at slave B9h and anything else for the one at BAh. */

/* Sets the four outputs, each 0 to 4294967.295 in steps of 0.001, and a code that is not negative. */
QKCOM_API qk_bool APUOutPut(double v1, double v2, double v3, double v4, int32_t select_b, int32_t code,
                            uint8_t port);

/* The four readings, "1.000,7.000,00000001,00000002": the first divided by 1000, the second as it is, the
 * others in hex. Room: 48 bytes. An empty text without a reply; untouched when the port does not open. */
QKCOM_API qk_bool APURead(char** readings, int32_t select_b, uint8_t port);

#endif
