/* Voltage dips and interruptions, and the limits of the source's amplifiers.
 *
 * Times are seconds and levels percent. A value above its stated maximum is sent as the maximum. With any
 * other that is negative, too large (levels go up to 655.35, options to 65535) or not finite, a function is
 * false and sends nothing. It is also false when its write is not acknowledged.
 */
#ifndef QKCOM_DIPS_H
#define QKCOM_DIPS_H

#include "../types.h"

/* --- Sequences of four times, repeated up to 9999 times --- */

/* Keeps a sequence for the next output and selects wave type 5. Times go up to 999.9 s, in tenths. That
 * output fails, before its set-point, when the source does not take the sequence. */
QKCOM_API void Set_VoltPara(double t1, double t2, double t3, double t4, double level, int32_t count);

/* Starts a sequence on the standing output. Times go up to 48 hours, in hundredths of a second. The options
 * reach the source as they are. */
QKCOM_API qk_bool VFall_Start(double t1, double t2, double t3, double t4, double level, int32_t count,
                              int32_t option2, int32_t option1, uint8_t port);

/* The same with a second level. Selects wave type 5. */
QKCOM_API qk_bool VFall_Start2020(double t1, double t2, double t3, double t4, double level, double level2,
                                  int32_t count, int32_t option2, int32_t option1, uint8_t port);

/* The same with four levels, the last two up to 600. Leaves the wave type alone. */
QKCOM_API qk_bool EnVFall_Start(double t1, double t2, double t3, double t4, double level, double level2,
                                double level3, double level4, int32_t count, int32_t option2, int32_t option1,
                                uint8_t port);

/* One of the source's dip counters: `which` 0 for that of Set_VoltPara, any other for that of VFall_Start.
 * A failed read is 0 too. */
QKCOM_API int32_t VFall_Times(int32_t which, uint8_t port);

/* --- Instantaneous dips; each selects wave type 13 --- */

/* Times go up to 131.07 s, in steps of 2 ms; the values up to 655.35, `n` up to 65535. */
QKCOM_API qk_bool VFall_Instant_Start(double time1, double time2, double value1, double value2, int32_t n,
                                      uint8_t port);

/* The same for sources that take two more bytes: the low bytes of `e` and `f`. */
QKCOM_API qk_bool VFall_Instant_Start_Enhance(double time1, double time2, double value1, double value2,
                                              int32_t n, int32_t e, int32_t f, uint8_t port);

/* The same with 16 `g` + `f` in the second byte. */
QKCOM_API qk_bool VFall_Instant_Start_Enhance1(double time1, double time2, double value1, double value2,
                                               int32_t n, int32_t e, int32_t f, int32_t g, uint8_t port);

/* The same with the times in cycles, up to 6553.5. */
QKCOM_API qk_bool VFall_Instant_Start_Enhance2(double cycles1, double cycles2, double value1, double value2,
                                               int32_t n, int32_t e, int32_t f, int32_t g, uint8_t port);

/* --- The interruption board on the source's line --- */

/* Starts it on t2, t4 (up to 99.99 s) and the count of the last sequence, and selects the sine. */
QKCOM_API qk_bool VBreakOff(uint8_t port);

/* Stops it. */
QKCOM_API qk_bool VBreakStop(uint8_t port);

/* Its counter, 0 to 9999; -1 when it cannot be read, 0 when the port does not open. */
QKCOM_API int32_t VBreak_Read(uint8_t port);

/* --- The amplifiers --- */

/* The most that they may give, in V (up to 655.35) and A. The library leaves such a limit alone until you
 * lift it with 0 or call Power_Off. */
QKCOM_API qk_bool Set_Pow_Amplifier_MaxU(double volts, uint8_t port);
QKCOM_API qk_bool Set_Pow_Amplifier_MaxI(double amperes, uint8_t port);

#endif
