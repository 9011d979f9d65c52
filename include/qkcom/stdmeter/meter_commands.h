/* Commands for particular standard meters: the VG6422, the QK8672 and the QK8622B.
 *
 * `port` is always the meter's port. The meters do not answer a setting that goes out as a binary frame, so
 * for those "true" only means that it was written. A function that "names the meter" makes `model` the
 * library's standard meter, as StdMeter_Read does.
 */
#ifndef QKCOM_METER_COMMANDS_H
#define QKCOM_METER_COMMANDS_H

#include "../types.h"

/* --- Raw frames --- */

/* Names the meter and sends it up to ten commands in one write. `commands` lists their bodies in hex, such as
 * "F6,F5"; the library adds head, length and sum. With `wait_reply` not 0, `reply` gets one answer frame for
 * each command (seven for a lone "A0") in hex, each followed by ","; otherwise "SENDED". An answer repeats
 * its command's first byte (F8h its second too): one that names a command not sent here came late, and is
 * passed over. Room: 5200 bytes. False with "RECV_BAD" when the answer is not complete or the port refuses
 * the write, and with `reply` untouched when the port does not open or a body is no hex text. Once frames
 * went out, the meter's ranges count as unknown, since a frame may have set one: the next output sets its own
 * afresh. */
QKCOM_API qk_bool Comm_VG6422_All(char** reply, const char* commands, uint8_t wait_reply, const char* model,
                                  uint8_t port);

/* The value of ten digits from such an answer: sign of the exponent, exponent, sign, and seven digits in
 * millionths. "0202200000" is 220, "1213000000" is -0.03. Any other text is 0. */
QKCOM_API double StrToFloat_VG6422(const char* digits);

/* The baud rate to which the port of a VG6422 is switched for every reading and range setting, and that of a
 * QK8672 for a range setting and for StdMeter_Read_Independent; 9600 at load. */
QKCOM_API void Set_VG6422_Baud(int32_t baud);

/* --- Text commands. They switch the port to "9600,N,8,1", and try three times for 1.5 s. --- */

/* Names the meter and reads it with "READ:MEA=?;", whatever its model. `list` gets the meter's own list of 30
 * or more values (room: 256 bytes): 1-3 the currents in A, 4-6 the phase voltages and 7-8 the three-wire
 * voltages in V, 22-24 the phase angles and 25-26 the three-wire ones, 27 and 29 the angles of Ub and Uc in
 * degrees. False with an empty text when the meter does not answer or gives fewer values. */
QKCOM_API qk_bool ReadCommonStdMeter(char** list, const char* model, uint8_t port);

/* Send "SET:PULSEOUT=a,b,c,d,e;" and "SET:SUBHAR=wave_type;". True when the meter answers "OK". `model` must
 * be "QK8622B", in exactly this spelling. */
QKCOM_API qk_bool SetStdMeterChannel(const char* model, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                     uint8_t port);
QKCOM_API qk_bool SetSubHarmonicWaveType(const char* model, int32_t wave_type, uint8_t port);

/* Asks a QK8622B for its pulse constants, which GetStdConst and GetStdHarmConst give from then on. False for
 * another model, without an answer, and for a constant that is no number or a base constant not above 0. */
QKCOM_API qk_bool ReadStdMeterConstant(const char* model, uint8_t port);

/* --- Binary settings of the QK8622B. A negative value goes out in two's complement. A value outside its
 * range is false, and nothing is sent. --- */

/* The first and the second value, -128 to 255, of each of the three pulse outputs. Every range setting resets
 * them. */
QKCOM_API qk_bool set_8622B_OutputHighChl(int32_t first1, int32_t first2, int32_t first3, int32_t second1,
                                          int32_t second2, int32_t second3, uint8_t port);

/* How reactive power is measured, -8 to 15. Switches the port to "9600,N,8,1". False for another model. */
QKCOM_API qk_bool SetQpowerMeasureMode(int32_t mode, const char* model, uint8_t port);

/* The two values, -128 to 255, of the harmonic energy type. False for another model. */
QKCOM_API qk_bool SetHarmonicWaveEnergyType(const char* model, int32_t a, int32_t b, uint8_t port);

/* --- Energy --- */

/* Start and stop the energy count of a QN8626C-77, and start that of a QK8622B, which has no command to stop:
 * that is false, as is any other model and a QN meter that does not acknowledge. They switch the port to
 * "9600,N,8,1". */
QKCOM_API qk_bool StdMeter_Energy_Start(const char* model, uint8_t port);
QKCOM_API qk_bool StdMeter_Energy_stop(const char* model, uint8_t port);

/* Names the meter, a QK8622B or "", and reads its count: four values with four decimals, separated by ",", or
 * only the first with `mode` 2 (room: 72 bytes). False with an empty text without a usable answer, and with
 * `energy` untouched for another model. */
QKCOM_API qk_bool StdMeter_Energy_Read(char** energy, const char* model, uint8_t mode, uint8_t port);

#endif
