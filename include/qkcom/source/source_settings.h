/* Options of the next output, and single registers of the source.
 * An int32_t `flag` counts by its low byte. */
#ifndef QKCOM_SOURCE_SETTINGS_H
#define QKCOM_SOURCE_SETTINGS_H

#include "../types.h"

/* --- Options. They send nothing. --- */

/* The wave type of the next output, 0 for a sine. A corrected output sets it back to 0. */
QKCOM_API void Set_WaveType(int32_t wave_type);

/* The frequency in Hz for outputs that are given a frequency of 0. */
QKCOM_API void Set_Frequancy(double frequency);

/* Three-wire outputs put out two line voltages, on phases A and C, instead of three phase voltages. */
QKCOM_API void Set_OutPutMode(qk_bool line_voltages);

/* The standard meter's voltage range is chosen for twice the voltage. */
QKCOM_API void Set_DoubleVRang(int32_t flag);

/* Its current range is chosen for `factor` times the current, for currents above 1 A and wave types
 * 0 and 2. */
QKCOM_API void Set_DoubleARang(int32_t flag);
QKCOM_API void Set_DoubleARangBL(int32_t factor);

/* 1: readings are written back as integers, even to a source that takes floats. Any other value lets the
 * source decide. */
QKCOM_API void SetForceFloatReviseMode(int32_t mode);

/* Sine outputs are corrected with the tables in the folder SoftwareRevise instead of by the source. A reading
 * more than 80 % from its set value (a tripped amplifier) is neither learnt nor used, so such an entry in a
 * table sends the set value and the point is learnt anew. Unless you have set limits of your own, such an
 * output holds the amplifiers to the standard meter's ranges while it runs, and lifts those limits again
 * however it ends. */
QKCOM_API void SetSoftwareReviseMode(qk_bool enable);

/* Whether harmonics are corrected against a QK8622B. */
QKCOM_API void SetHarmReviseEnable(qk_bool enable);

/* --- Registers --- */

/* Hands the source the four bytes of a fine adjustment. False when it does not acknowledge them. */
QKCOM_API qk_bool Mini_Adjust(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t port);

/* The source's count of voltage dips, 0 to 65535; -1 when it does not answer, -2 when the port does not
 * open. */
QKCOM_API int32_t ReadVFallTimes(uint8_t port);

/* The version register as four hex digits. False, with an empty text, when the source does not answer.
 * Room: 5 bytes. */
QKCOM_API qk_bool ReadSourceVersion(char** version, uint8_t port);

/* Writes the version register, in one try. False unless `version` is four hex digits and is acknowledged. */
QKCOM_API qk_bool SetSourceVersion(const char* version, uint8_t port);

/* The alarm register as four hex digits, "0000" for no alarm: bits 0 to 2 of the first byte are Ua, Ub and
 * Uc, those of the second Ia, Ib and Ic. A source that does not answer gives "RECV_BAD", and still true.
 * Room: 9 bytes. */
QKCOM_API qk_bool ReadAlarmState(char** state, uint8_t port);

#endif
