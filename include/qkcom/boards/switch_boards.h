/* The switch board of each meter position: function switches (FS), terminal channels (FC), pulse outputs,
 * circuits, the PWM and DC outputs, and the error calculator's display.
 *
 * These rules also hold in terminal_boards.h, test_module.h and ir46_boards.h:
 *
 * - `port` is the error-unit bus. A function is true when its board has answered within three tries.
 *   Most settings of the old boards are also false when the board refuses them.
 * - Position n answers at the low byte of 41h + n, so position 0 is the bench's common board. Only where a
 *   function says "0 for all" is position 0 a broadcast, which is true once sent. Position 190 has the
 *   broadcast address too; a read that needs its answer is false.
 * - What a value selects is up to the board; each function says how it travels. A "digit" is the byte 30h + x
 *   for x from 0 to 207, a "byte" is 0 to 255, a "word" 0 to 65535, and a "number" is sent as decimal text.
 *   A value that does not fit makes the call false, with nothing sent.
 * - A read that fails hands back an empty text unless it says otherwise. The "failure text" is "RECV_BAD",
 *   perhaps behind the hex text of a damaged reply and ":", and empty when the port does not open.
 *
 * "Old boards" and "newer boards" are what SetTerminalVersion selects. The editions 2020, 2022 and Cust do
 * not depend on it.
 */
#ifndef QKCOM_SWITCH_BOARDS_H
#define QKCOM_SWITCH_BOARDS_H

#include "../types.h"

/* --- Function switches --- */

/* `states` has a character for each switch, "1" for on; missing ones are off. Old boards take eight in one
 * frame. Newer boards take four, one after the other unless they are "0000" or "1111"; when one fails, those
 * before it stay switched. */
QKCOM_API qk_bool SetFSState(int32_t position, uint8_t port, const char* states);

/* Eight characters, "1" for a switch that is on. Newer boards report six, filled with "00", but when their
 * first four are alike all eight are. Room: 9 bytes. */
QKCOM_API qk_bool GetFSState(char** states, int32_t position, uint8_t port);

/* Three digits; position 0 for all. */
QKCOM_API qk_bool SetFSStateCust(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port);

/* The board's answer as characters, "0" for a byte 00h; untouched on failure. Room: 251 bytes. */
QKCOM_API qk_bool GetFSStateCust(char** states, int32_t position, uint8_t port);

/* Pulses of the function switches: three bytes. */
QKCOM_API qk_bool SetFSPulse(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port);

/* --- Terminal channels --- */

/* `states` is up to eight characters, "1" for a channel that is set, then "," and a byte: "11,3". The
 * byte is 0 when it is missing or no number. */
QKCOM_API qk_bool SetFCState(int32_t position, uint8_t port, const char* states);

/* Two digits. */
QKCOM_API qk_bool SetFCState2020(int32_t position, int32_t a, int32_t b, uint8_t port);
QKCOM_API qk_bool SetFCStateCust(int32_t position, int32_t a, int32_t b, uint8_t port);

/* A "0" or "1" for each channel: eight of an old board, six of a newer one. Without a reply, an old board
 * gives the empty text and a newer one the failure text; a reply too short for its states is false with the
 * text untouched. Room: 8202 bytes. */
QKCOM_API qk_bool GetFCState(char** states, int32_t position, uint8_t port);

/* The board's answer as characters, "0" for a byte 00h. Room: 251 bytes. */
QKCOM_API qk_bool GetFCStateCust(char** states, int32_t position, uint8_t port);

/* Eight bytes of an old board in hex; the bytes of a newer one in decimal, "48,49", or the failure text.
 * Room: 8202 bytes. */
QKCOM_API qk_bool GetFCStateP(char** values, int32_t position, uint8_t port);

/* The board's bytes in decimal, "48,49". Room: 1000 bytes. */
QKCOM_API qk_bool GetFCStatePCust(char** values, int32_t position, uint8_t port);

/* The voltage added to the channels: set as a number, read back as one character (room: 2 bytes). */
QKCOM_API qk_bool SetFCAddVolt(int32_t position, int32_t value, uint8_t port);
QKCOM_API qk_bool GetFCAddVolt(char** value, int32_t position, uint8_t port);

/* --- Pulse outputs --- */

/* Programs the pulses of the common board, or of one position: `w` is a word, the others are bytes. */
QKCOM_API qk_bool SetProPulse(int32_t a, int32_t w, int32_t c, int32_t d, uint8_t port);
QKCOM_API qk_bool SetEveryProPulse(int32_t position, int32_t a, int32_t w, int32_t c, int32_t d,
                                   uint8_t port);

/* `a` and `b` are digits, `c` is 1 to 65535 and `e` a byte. The board gets the word
 * T = d * 60000 / c; unless T * e is a multiple of 500, T is rounded to tens and `e` replaced by 50. */
QKCOM_API qk_bool SetEveryProPulse2020(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d,
                                       int32_t e, uint8_t port);

/* `a` and `b` are digits, `c` and `d` words, `e` is a byte; position 0 for all. */
QKCOM_API qk_bool SetEveryProPulse2022(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d,
                                       int32_t e, uint8_t port);
QKCOM_API qk_bool SetEveryProPulseCust(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d,
                                       int32_t e, uint8_t port);

/* Switches pulse output `a`. Old boards: `a` is a byte, and only the state 1 is on. Newer boards: as
 * SetPulseStateCust. */
QKCOM_API qk_bool SetPulseState(int32_t position, int32_t a, int32_t state, uint8_t port);

/* `a` is a digit, and any state but 0 is on; position 0 for all. */
QKCOM_API qk_bool SetPulseStateCust(int32_t position, int32_t a, int32_t state, uint8_t port);

/* --- Circuits and lines --- */

/* The position's RS-485 line: set as a number, read back as one character (room: 2 bytes). */
QKCOM_API qk_bool SetRS485On(int32_t position, int32_t state, uint8_t port);
QKCOM_API qk_bool GetRS485On(char** state, int32_t position, uint8_t port);

/* The current circuit: a number. */
QKCOM_API qk_bool SetCTState(int32_t position, int32_t state, uint8_t port);

/* The voltage circuit: two numbers. */
QKCOM_API qk_bool SetVoltState(int32_t position, int32_t a, int32_t b, uint8_t port);

/* The voltage circuit: a number; position 0 for all. */
QKCOM_API qk_bool SetVoltState2020(int32_t position, int32_t state, uint8_t port);

/* The meter's interface, 0 to 2. For any other `kind` the command goes out without a value. */
QKCOM_API qk_bool ChangeMeterInterface(int32_t position, uint8_t port, int32_t kind);

/* --- The error calculator's display --- */

/* Shows a text of at most 249 bytes. */
QKCOM_API qk_bool SetErrDisplay(int32_t position, uint8_t port, const char* text);

/* Shows result 0, 1 or 2. For any other `kind` the command goes out without a value. */
QKCOM_API qk_bool ResultDisplay(int32_t position, uint8_t port, int32_t kind);

/* --- PWM and DC --- */

/* The PWM output's level: around 5 in steps of 0.038 for mode 0, around 12 in steps of 0.0925 for any other.
 * A level below the board's range is sent as its lowest; one above it (9.84 and 23.79) is false. */
QKCOM_API qk_bool SetPWMPara(int32_t position, double level, int32_t mode, uint8_t port);

/* Switches the PWM output: a number. */
QKCOM_API qk_bool SetPWMState(int32_t position, int32_t state, uint8_t port);

/* Switches the DC level check: a number. */
QKCOM_API qk_bool SetCheckDCState(int32_t position, int32_t state, uint8_t port);

/* The checked level, 0.0075 for each count of the board: "9.255". False with the text "RECV_BAD" without an
 * answer, and with the board's digits when they are no number. Room: 9 bytes. */
QKCOM_API qk_bool GetDCValue(char** level, int32_t position, uint8_t port);

/* Sets up the DC voltage measurement: two digits; position 0 for all. */
QKCOM_API qk_bool SetDCVoltMeasureTest(int32_t position, int32_t a, int32_t b, uint8_t port);

/* The voltage, which the board measures in hundredths. 0 and false without an answer, -1 and false when its
 * answer is no number. */
QKCOM_API qk_bool ReadDCVoltValue(double* volts, int32_t position, uint8_t port);

/* The type of the DC output: set as a number, read back as one character (room: 2 bytes). */
QKCOM_API qk_bool SetDCOutType(int32_t position, int32_t kind, uint8_t port);
QKCOM_API qk_bool GetDCOutType(char** kind, int32_t position, uint8_t port);

/* `a` and `b` are digits, `c` and `d` the bytes that go with them; position 0 for all. */
QKCOM_API qk_bool SetDCOutType2022(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d,
                                   uint8_t port);

/* Switches the PT100 input: two digits; position 0 for all. */
QKCOM_API qk_bool PT100Transfer2022(int32_t position, int32_t a, int32_t b, uint8_t port);

#endif
