/* Wave shapes: harmonics, synthesised waves and the dynamic load.
 *
 * Describe the wave first, then call an output function, which sends it to the source ahead of the set-point.
 * Each setter selects its wave type (see GetSignalWaveType), and a finished output goes back to a sine.
 * Contents are percent of the fundamental, angles degrees. An output fails when a value is not finite or does
 * not fit the source's registers: orders up to 255, contents from 0 to 655.35.
 *
 * Adjust_UI and its variants send every source a computed wave, or the parameters of the dynamic load. A
 * source that raises harmonics on command is sent the table for wave type 9 only; any other is sent it before
 * every output that is no sine, as long as the table holds anything.
 */
#ifndef QKCOM_HARMONICS_H
#define QKCOM_HARMONICS_H

#include "../types.h"

/* --- Harmonics that the source adds --- */

/* Selects a wave type and replaces the harmonic table with its content:
 *
 *     6, 7, 11            presets for voltage and current
 *     12                  a preset for the voltage
 *     10, 20, 21, 22, 23  presets for the current
 *     2                   the harmonics of Set_Harmonic_Data, over the first three of the table
 *     any other           none; 9 starts a table for SetHarmValue2019
 *
 * Call it with 0 after an output with harmonics: a source that does not raise them on command is then sent a
 * block of zeros, and drops them. If it has harmonics per phase, or the wave type is not yet back at 0, it is
 * sent the old table once more instead. */
QKCOM_API void InitHarmonicSetting(int32_t wave_type);

/* Puts one harmonic into the table, in place of one of the same order, and selects wave type 9. `channels` is
 * 0 for the voltages, 1 the currents, 2 both, 3 to 5 Ua to Uc, 6 to 8 Ia to Ic; any other adds nothing. A
 * channel holds ten orders and ignores further ones. Single phases reach a source that has them, even if it
 * has not been talked to yet; any other takes them for all three. */
QKCOM_API void SetHarmValue2019(int32_t channels, int32_t order, double content, double angle);

/* Three harmonics, as wave type 2. Each array is followed by the index of its last element. A call with an
 * array of fewer than three is ignored. */
QKCOM_API void Set_Harmonic_Data(const double* angles, int64_t last_angle, const int32_t* orders,
                                 int64_t last_order, const double* voltage_contents, int64_t last_voltage,
                                 const double* current_contents, int64_t last_current);

/* Set_Harmonic_Data without arrays. */
QKCOM_API void Set_Harmonic_Data1(int32_t order1, int32_t order2, int32_t order3, double angle1,
                                  double angle2, double angle3, double voltage1, double voltage2,
                                  double voltage3, double current1, double current2, double current3);

/* Puts the selected harmonics, or the dynamic load, onto an output that already stands: adapts the meter's
 * ranges, waits until the output is stable, and corrects it and its harmonics. Takes some 15 seconds. False
 * unless `model` is a QK8622B and the source raises harmonics on command, and when a range or the wave is not
 * taken, the output does not settle or Power_Off ends it. It sets no error text. The wave type stays,
 * unless the meter stops answering. */
QKCOM_API qk_bool HarmOutput(const char* model, uint8_t port);

/* Tells the source which harmonic standard to follow, 0 to 255. False when it does not acknowledge. */
QKCOM_API qk_bool SetHarmStandard(int32_t standard, uint8_t port);

/* --- Waves that the library computes --- */

/* Adds a harmonic to the list for the next output, which uses the list up even if it fails, and selects wave
 * type 4. `channel` is "U" or "I", one of "U1" to "I3", or "UI", which sets the content of all six and no
 * angle. Order 1 is the fundamental, at 100 % unless you set it; no content counts above 100. Orders outside
 * 1 to 51 and calls beyond the 51st are ignored. The keys Ub, Uc, Ia, Ib and Ic of [JIAODUXZ] in qktest.ini,
 * beside your program, shift a channel by so many degrees. Loading the wave takes over eight seconds. */
QKCOM_API void SetHarmValue(const char* channel, int32_t order, double content, double angle);

/* --- The dynamic load: a current that changes quickly --- */

/* Selects wave type 8 with the source's two pattern parameters, each 0 to 65535. */
QKCOM_API void SetDynamicLoad(int32_t a, int32_t b);

/* Changes a standing output over to the dynamic load, in five seconds. False when no output has opened the
 * ports of source and meter, or the source does not take the parameters. */
QKCOM_API qk_bool setDynamicLoadAfterSourceRise(int32_t a, int32_t b);

/* The source's test state, 0 to 255. False unless its port is open already and it acknowledges. */
QKCOM_API qk_bool SetDynamicLoadTestState(int32_t state);

#endif
