/* Resets and modes of the error units, and the bench's circuits and channels. The rules at the top of
 * error_tests.h hold. What a selector chooses is the firmware's matter.
 */
#ifndef QKCOM_ERROR_UNITS_H
#define QKCOM_ERROR_UNITS_H

#include "../types.h"

/* --- Resets --- */

/* Clear the test of one position, and of all. While SetTerminalVersion is 0, an error test with counts of
 * zero is started afterwards. */
QKCOM_API qk_bool ErrorClear(uint8_t position, uint8_t port);
QKCOM_API qk_bool Error_Clear(uint8_t port);

/* Starts an error test with counts of zero at all positions. */
QKCOM_API qk_bool Error_Reset(uint8_t port);

/* --- Modes; position 0 sets all --- */

/* One of the trip modes 1 to 20; false for any other. */
QKCOM_API qk_bool TripModeEn(int32_t type, uint8_t position, uint8_t port);

/* The AutoSub command and its reset, which waits 0.1 s for one position and 1 s for all. */
QKCOM_API qk_bool AutoSub(uint8_t position, uint8_t port);
QKCOM_API qk_bool AutoSub_Reset(uint8_t position, uint8_t port);

/* Here position 255 sets all, and 0 the common board. */
QKCOM_API qk_bool SetMeterType(int32_t position, int32_t meter_type, uint8_t port);

/* The voltage-dip command. The port comes first. `a` and `b` are sent in tenths, and as 6000 when they are
 * more. False for a negative value. */
QKCOM_API qk_bool VoltFall(uint8_t port, uint8_t position, double a, double b, int32_t count);

/* --- Pulse times --- */

/* Position 0 starts all, without `b`. */
QKCOM_API qk_bool PulseTimeCalculate_Start(int32_t position, uint8_t b, int32_t high_channel,
                                           uint8_t low_channel, uint8_t port);

/* The unit's count, 0 to 9, and for a count above 0 three numbers such as "1:2:874". The low byte of the
 * third is the reply's checksum, so only its high byte is measured. On failure the count is left alone and
 * the text is empty. Room: 16 bytes. */
QKCOM_API qk_bool PulseTimeCalculate_Read(int32_t* count, char** text, uint8_t position, uint8_t port);

/* --- Any command to any address --- */

/* `data` are up to 249 raw bytes; or "#" and hex text, of which the byte sum is sent as two hex digits.
 * `reply` gets the raw bytes from the kind byte on, "RECV_BAD" on failure, and the empty text for address
 * FFh. Room: 24 bytes. */
QKCOM_API qk_bool ErrorComm(uint8_t port, uint8_t address, uint8_t command, const char* data, char** reply);
QKCOM_API qk_bool ErrorComm1(uint8_t port, uint8_t address, uint8_t command, const char* data);

/* --- The bench as a whole --- */

/* The four state characters of the common board; empty on failure. Room: 5 bytes. */
QKCOM_API qk_bool IO_Read(char** text, uint8_t port);

/* Waits 1 s after the board's answer. */
QKCOM_API qk_bool SelectCircuit(uint8_t circuit, uint8_t port);

QKCOM_API qk_bool CutNeutral(uint8_t selector, uint8_t port);

/* The reference of the clock-test board: type 1, type 2, or a third for any other number. */
QKCOM_API qk_bool SetRefClock(uint8_t type, uint8_t port);

/* The channel, counted from 1, and the phase of the carrier communication. */
QKCOM_API qk_bool Set_CWChl(uint8_t channel, uint8_t port);
QKCOM_API qk_bool Set_CWPhase(uint8_t phase, uint8_t port);

/* --- The channels of a position; position 0 sets all, and reads the common board --- */

QKCOM_API qk_bool Set_Pulse_Channel(uint8_t position, uint8_t channel, uint8_t port);

/* Mode 1 connects the meter's RS-485 line and any other releases it. Before it connects a single position,
 * Set_485_Channel releases all; Set_485_ChannelS leaves the others alone. */
QKCOM_API qk_bool Set_485_Channel(uint8_t position, uint8_t mode, uint8_t port);
QKCOM_API qk_bool Set_485_ChannelS(uint8_t position, uint8_t mode, uint8_t port);

/* Starts the search for the meter's mark; the result is true only once it is found. */
QKCOM_API qk_bool Search_mark(uint8_t position, uint8_t port);
QKCOM_API qk_bool Search_mark_Result(uint8_t position, uint8_t port);

/* The trip state, 0 to 9; -1 and false without an answer or when the unit's character is no digit. */
QKCOM_API qk_bool Trip_Read(int32_t* state, uint8_t position, uint8_t port);

#endif
