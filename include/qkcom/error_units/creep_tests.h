/* Creep and starting tests. The error unit counts the meter's pulses and keeps its own verdict; what its two
 * counters and the selectors `a`, `b`, `c` and `n` mean is its firmware's matter. The rules at the top of
 * error_tests.h hold. Position 0 starts all; the reads are false for it, because nobody answers.
 */
#ifndef QKCOM_CREEP_TESTS_H
#define QKCOM_CREEP_TESTS_H

#include "../types.h"

QKCOM_API qk_bool CRPSTA_start(uint8_t position, uint8_t port);
QKCOM_API qk_bool CRPSTA_Start2019(uint8_t position, uint8_t a, uint8_t b, uint8_t port);

/* With the meter pulses to wait for. Their standard pulses are worked out as for Error_Start. */
QKCOM_API qk_bool CRPSTA_Start2020(int32_t position, int32_t high_channel, int32_t low_channel,
                                   int32_t pulses, double meter_const, uint8_t port);

/* A counter that is no number is left alone and makes the result false; the other is written all the same. */
QKCOM_API qk_bool CRPSTA_Read(int32_t* first, int32_t* second, uint8_t position, uint8_t port);

/* True only when the unit reports a pass. Position 0 is the common board. */
QKCOM_API qk_bool CRPSTA_Result(uint8_t position, uint8_t port);

/* Clears the test and starts it anew. Position 0 is the common board. */
QKCOM_API qk_bool CRPSTA_clear(uint8_t position, uint8_t port);

/* The 2024 edition. False unless `b` and `c` are 0 to 207 and `n` is 0 to 99. The reads write their outputs
 * only when they are true. */
QKCOM_API qk_bool CRPSTA_start2024(int32_t position, int32_t b, int32_t c, int32_t n, uint8_t port);
QKCOM_API qk_bool CRPSTA_Read2024(int32_t* first, int32_t* second, int32_t position, int32_t n, uint8_t port);
QKCOM_API qk_bool CRPSTA_State2024(int32_t* state, int32_t position, uint8_t port);

#endif
