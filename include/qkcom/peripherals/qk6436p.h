/* The error calculator built into the QK6436P standard meter: Modbus slave 37h on the source's line, so
 * `port` is the source's. A value that does not fit its field makes the call false, with nothing sent.
 */
#ifndef QKCOM_QK6436P_H
#define QKCOM_QK6436P_H

#include "../types.h"

/* Writes `constant` (0 to 65535) and, once that is acknowledged, starts the energy-error test with the
 * calculator's parameters `a` (0 to 255) and `x` (sent in single precision). */
QKCOM_API qk_bool Error_Start_QK6436P(int32_t constant, int32_t a, double x, uint8_t port);

/* Starts the clock-error test with the calculator's parameter `a` (0 to 255). */
QKCOM_API qk_bool clock_Error_start_QK6436P(int32_t a, uint8_t port);

/* Starts the creep test. */
QKCOM_API qk_bool CRPSTA_Start_QK6436P(uint8_t port);

/* Clears the calculator. */
QKCOM_API qk_bool Error_Clear_QK6436P(uint8_t port);

/* The calculator's count and the energy error, "5,1.5000", or the clock error, "5,1.50". Room: 64 bytes.
 * False with an empty text when there is no good reply or the error is no number; the text is untouched when
 * the port does not open. */
QKCOM_API qk_bool Error_Read_QK6436P(char** result, uint8_t port);
QKCOM_API qk_bool clock_Error_Read_QK6436P(char** result, uint8_t port);

/* A placeholder that asks the calculator nothing: true when `result` is not 0. */
QKCOM_API qk_bool CRPSTA_Read_QK6436P(uint8_t unused, uint8_t result);

#endif
