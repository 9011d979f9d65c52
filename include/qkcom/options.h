/* Options, limits and what the library tells about itself.
 *
 * Options live in memory: they never change qkcomconf.ini and start afresh at every load. The setters that
 * return a qk_bool are always true unless they say otherwise. An int32_t `flag` counts by its low byte.
 */
#ifndef QKCOM_OPTIONS_H
#define QKCOM_OPTIONS_H

#include "types.h"

/* --- The library --- */

/* The library's version, such as "3.1.0.45". Room: 24 bytes. */
QKCOM_API qk_bool GetDllVersion(char** version);

/* Why the last source output failed, in UTF-8; empty when none has. Room: 1024 bytes. */
QKCOM_API qk_bool GetDeviceLastError(char** text);

/* The level of the log in the folder DebugLog: 0 none, 1 calls and commands, 2 also every frame, 3 timing,
 * 4 frame splitting. May be called from any thread. */
QKCOM_API void SetDebugMode(int32_t level);

/* Has no effect: the decimal separator is always ".". */
QKCOM_API qk_bool SetDecimalSeparator(qk_bool use_point);

/* The pause after opening a port, in seconds. The second value is stored and has no effect. */
QKCOM_API qk_bool SetCommPortDelay(double wait_after_open, double purge_delay);

/* --- The source and its correction --- */

/* Asks a running output to stop at its next step. It does not switch the source off: Power_Off does.
 * May be called from any thread. */
QKCOM_API qk_bool SourceTestStop(void);

/* The wave type of the set-point, 0 for a sine. */
QKCOM_API int32_t GetSignalWaveType(void);

/* The state of the run lamp: 0 nothing output yet, 1 output off, 2 output on, 3 alarm. Also writes it to
 * ParaState.ini again. */
QKCOM_API int32_t GetAlarmLedState(void);

/* Limits, at load 500, 250, 400 and 250. The voltages of every output, as given, are held at 1.2 times max_u
 * volts and its currents at max_i amperes: after SetMaxUI(300, 10, 0, 0) a 400 V, 20 A output reaches the
 * source as 360 V and 10 A. A max_u or max_i of 0 or less sets no such limit.
 * max_u2 and max_i2 limit no output. While the transformer ratios are on (Set_HMC_2011, Set_HMC_2016) they
 * cap, at 1.2 times max_u2 and at max_i2, the voltage and current by which the ranges of a VG6422, QK8672,
 * QK8622B or QN meter and the standard constant are chosen. A 0 there means its load value. */
QKCOM_API qk_bool SetMaxUI(double max_u, double max_i, double max_u2, double max_i2);

/* How small currents are written back to the source; 3 at load, 2 is the low-current mode. */
QKCOM_API void Set_ReviseMode(int32_t mode);

/* The time given to the output before its closed-loop correction, in seconds. */
QKCOM_API void Set_ReviseTime(double seconds);

/* Skips the closed-loop correction after an output. */
QKCOM_API void Set_NoRevise(int32_t flag);

/* Corrects outputs with the tables in the folder SoftwareRevise. */
QKCOM_API qk_bool RevisebySoftware(qk_bool enable);

/* The method of the harmonic correction. */
QKCOM_API qk_bool SetHarmReviseMode(int32_t mode);

/* Switches the Rogowski-coil output mode. Mode and parameters are taken over only when it is switched on;
 * at load they are 0, 500, 100 and 400. */
QKCOM_API qk_bool SetRCoilPara(qk_bool enable, int32_t mode, double a, double b, double c);

/* --- Instrument transformers --- */

/* Transformer ratios. Only the library's own measurement of the standard meter is scaled: voltages by
 * u_num / u_den, currents by i_num / (i_den * i_phase). By it the library corrects an output and judges it
 * settled, and Power_Measure_READ and Power_Measure_READ2020 multiply by its currents. What StdMeter_Read and
 * the other read exports hand back are the meter's own values.
 * A 0 means 100 for u_den, i_den and u_num, 500 for i_num and 1 for a phase factor. Disabled, the
 * denominators and phase factors are 1, but the numerators are still taken over. */
QKCOM_API qk_bool Set_HMC_2011(qk_bool enable, double u_den, double i_den, double i_phase_a, double i_phase_b,
                               double i_phase_c, double u_num, double i_num);

/* Set_HMC_2011 for benches of the 2016 edition. Their error tests go on scaling the meter constant by
 * u_num * i_num until this function itself disables the ratios, whatever Set_HMC_2011 does meanwhile. */
QKCOM_API qk_bool Set_HMC_2016(qk_bool enable, double u_den, double i_den, double i_phase_a, double i_phase_b,
                               double i_phase_c, double u_num, double i_num);

/* Applies the voltage and range rules of the newer transformer benches to outputs. */
QKCOM_API qk_bool Set_HMC_New(qk_bool enable);

/* Writes the current-transformer setting, 0 to 9999, to the source. While it is not 0, voltages are limited
 * to 120 V. Any other value is false and changes nothing. A write that the source does not acknowledge is
 * false and leaves the setting 0. */
QKCOM_API qk_bool Set_HMC_CT1(int32_t value, uint8_t port);

/* The CT rules of the YT194I panel meter, for measuring and for its display: items of an interval and a
 * factor, such as "[0;10]=10,(10;100]=100,". False, with the old rules kept, for an empty text or an
 * interval without its brackets. */
QKCOM_API qk_bool Set_GongFang_CT_Para(const char* rules);
QKCOM_API qk_bool Set_GongFang_CT_Display_Para(const char* rules);

/* --- The standard meter --- */

/* While `value` is not 0, the meter's voltage or current range follows the amplifier limit instead of the
 * load point. Returns `value`. */
QKCOM_API uint8_t Set_SameRange(uint8_t value, qk_bool for_voltage);

/* The meter has a single voltage range. */
QKCOM_API void SetStdMeterOneVoltRange(int32_t flag);

/* 1 selects the second pair of apparent-power wiring codes of the QN meters. */
QKCOM_API qk_bool SetSPowerCalcMode(int32_t mode);

/* The VD meters' currents are not scaled by their current range. */
QKCOM_API void Set_BackRate(int32_t flag);

/* The current range of a VD meter, by which its currents are scaled; 1 at load. A range setting changes it
 * only once a VD-6222 took its current range. The standard constant of a VD-6222 sets it too, to the range
 * of the current that the constant is for: at an output with current, and in GetStdConstByModel. */
QKCOM_API double getCTRate(void);

/* --- Error units and boards --- */

/* Error_Read asks for the error as decimal text instead of thousandths. */
QKCOM_API void Set_ErrFmt(int32_t flag);

/* 0 for switch boards of the old, binary protocol; anything else for the newer one. */
QKCOM_API void SetTerminalVersion(int32_t version);

/* The frequency in Hz of a 1 Hz clock that is off by the given seconds per day. */
QKCOM_API double ClockErrToFreqency(double seconds_per_day);

#endif
