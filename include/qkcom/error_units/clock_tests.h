/* Tests of a meter's clock, in the error units or on the clock-test board. The rules at the top of
 * error_tests.h hold. `nominal_hz` is the frequency that the meter's clock output should have, and `seconds`
 * the length of the test.
 *
 * A read without an answer is false with the empty text. One that gives a status character is false with the
 * unit's field as its text when that is no number. Room: 32 bytes for any real clock, 320 at the very most.
 */
#ifndef QKCOM_CLOCK_TESTS_H
#define QKCOM_CLOCK_TESTS_H

#include "../types.h"

/* --- In the error units; position 0 starts all --- */

/* The frequency of the units' reference clock; 50 kHz at load. */
QKCOM_API void SetStdFreq(double kilohertz);

/* Starts a count of reference cycles, for Clock_Error_Read. */
QKCOM_API qk_bool Clock_Error_Start(uint8_t position, double nominal_hz, int32_t seconds, uint8_t port);

/* Mode 0: the frequency in Hz, "0.9999500"; 1: the daily error in seconds, always signed, "-4.32"; 2: the
 * relative error of the time, "0.001". True with the empty text for any other mode and while nothing has been
 * counted; false with the empty text when a count is no number or a divisor is 0. */
QKCOM_API qk_bool Clock_Error_Read(char** text, double nominal_hz, uint8_t mode, uint8_t position,
                                   uint8_t port);

/* Start a test whose daily error the unit works out itself, for the three reads below. */
QKCOM_API qk_bool Clock_SD_Start(uint8_t position, double nominal_hz, int32_t seconds, uint8_t port);
QKCOM_API qk_bool Clock_Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel,
                                        double nominal_hz, int32_t seconds, uint8_t port);

/* Status and daily error in seconds: "1,8.640", and "1,8.6400". `nominal_hz` is only logged. */
QKCOM_API qk_bool clock_SD_Error_Read(char** text, uint8_t position, uint8_t port);
QKCOM_API qk_bool Clock_Error_Read2020(char** text, double nominal_hz, uint8_t position, uint8_t port);

/* Status and the frequency of a 1 Hz clock with that daily error: "1,1.000100000". `nominal_hz` has no
 * effect. */
QKCOM_API qk_bool Clock_Freqency_Read2020(char** text, double nominal_hz, uint8_t position, uint8_t port);

/* --- On the clock-test board, against 5 MHz. These talk to the board at 9600 baud; the next call that uses
 * the port with its own settings has their rate back. --- */

/* The read gives status and result, "1,0.123", and is tried once. */
QKCOM_API qk_bool Clock_Test_Start(double nominal_hz, int32_t seconds, uint8_t port);
QKCOM_API qk_bool Clock_Test_Read(char** text, uint8_t port);

/* With longer counts. The read has the modes of Clock_Error_Read. */
QKCOM_API qk_bool Clock_Test_StartL(double nominal_hz, int32_t seconds, uint8_t port);
QKCOM_API qk_bool Clock_Test_ReadL(char** text, double nominal_hz, uint8_t mode, uint8_t port);

/* Sent twice; the second answer counts. */
QKCOM_API qk_bool Clock_Test_Stop(uint8_t port);

#endif
