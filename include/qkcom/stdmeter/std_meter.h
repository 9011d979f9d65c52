/* Reading the standard meter, and its pulse constant.
 *
 * Models    `model` names the meter, in either case and in any of its usual spellings:
 *           "QK8622", "qk-8622h", "QK8422A_120", "VD-6222D7", "RD31". An unknown name is taken for a
 *           QN8626; an empty text or "[无]" (UTF-8 or GBK) is no meter. "QK8622,5,6" also says that the meter
 *           is on COM5 and the error-unit bus on COM6. A meter that was never given a port shares the
 *           source's. Some models bring their own line settings, which stay in force for later models without
 *           any.
 * Lists     A reading is a list of numbers separated by commas. That of a three-phase QN meter or a QK8622B:
 *              1-3   Ua, Ub, Uc (V)                 19-21  total P, Q, S
 *              4-6   Ia, Ib, Ic (A)                 22     frequency (Hz)
 *              7-9   angles from U to I (degrees)   23-26  power factors A, B, C, total
 *             10-18  P (W), Q (var), S (VA),        27     angle from Ua to Ub
 *                    each for A, B, C               28     angle from Ua to Uc; QN: from Ub to Uc
 *           A value that the meter does not show, such as a QN meter's power factor without current,
 *           keeps its place, empty. A single-phase QN meter gives U, I, angle, P, Q, S and frequency; a
 *           source of generation 1 measures by itself and gives U, I and angle. The other families have
 *           lists of their own:
 *             VD-3622, RD-31, RX-30   the same 28 values; an RD-31 or RX-30 always ends in "120,240",
 *                                     and gives an angle of 0 as 360.00
 *             VD-6222B, VD-6222D      values 1-22, then the range codes, such as "V_1" and "A_2"
 *             VD-6222C                the same 24 places, of which it fills 1, 4, 7, 19-22 and 24
 *             VLW 722.6, MTE          values 1-9, then seven of the meter's own
 *             VX6422, VX6424A         values 1-6; three of the meter's own (VX6424A: the angle); three more;
 *                                     frequency
 *             SFERE                   the current
 *           In these each value is followed by a comma:
 *             YT194I; YT194U, PS194U  three currents; three voltages
 *             YT194E-9S4, -9S4-1A     three currents, three voltages, then 20 of the meter's own
 *             QK6436P, QK6646M        three currents, three voltages, then 29 and 38 of the meter's own; the
 *                                     QK6646M lists a negative value as 0
 * Room      8192 bytes hold any list or raw reply.
 */
#ifndef QKCOM_STD_METER_H
#define QKCOM_STD_METER_H

#include "../types.h"

/* Opens `port` for meter `index`, 0 (the main meter) to 10, with the settings that its model needs. Here
 * `model` names no ports. False for another index. */
QKCOM_API qk_bool InitMultiStdMeter(const char* model, int32_t index, uint8_t port);

/* Reads the main meter. `port` is the source's. On entry the buffer must hold a text, which is the request:
 *     "MeterData"     the meter's raw reply, in hex for a binary protocol, instead of the list (only once the
 *                     library knows the source's generation)
 *     "MeterData4W"   the same; the reading also becomes the library's present measurement
 *     "VX6422"        from a QK8672: the 22 values of a VX6422
 *     any other text  the list
 * TRUE EVEN WHEN THE METER DID NOT ANSWER, or answered nonsense: the buffer then gets the last good list,
 * which is empty before the first. Use StdMeter_Read_Real for a reading that is sure to be fresh. False, with
 * the buffer untouched, when the port does not open and for the model "QKSOURCE1.0". */
QKCOM_API qk_bool StdMeter_Read(char** data, const char* model, uint8_t port);

/* The same, but false with an empty text when the read failed. The reading becomes the library's present
 * measurement, for which some meters are asked less: the VG6422, QK8672 and QK8622B then give fewer values.
 * Always false for the RD-31, RX-30, VLW and MTE meters, whose answer is then too short for a list, and for
 * the QK8244 and QK6436P, which are not known here. Of the requests it knows only "VX6422". */
QKCOM_API qk_bool StdMeter_Read_Real(char** data, const char* model, uint8_t port);

/* The list of a meter on `port`, without a source. From then on meters are read as for a source of generation
 * 5, until the source tells its own: it is still asked before the library first talks to it. True with the
 * last good list when the read failed. */
QKCOM_API qk_bool StdMeter_Read_Direct(char** data, const char* model, uint8_t port);

/* The list of a further meter on `port`, at "9600,N,8,1"; the main meter's model and last list stay as they
 * are. "QKSOURCE1.0" is the meter built into a source. True with this function's own last good list when the
 * read failed. */
QKCOM_API qk_bool StdMeter_Read_Independent(char** data, const char* model, uint8_t port);

/* The first two values of the list of the main meter, which is on `port`: voltage and current of a
 * single-phase meter, but Ua AND Ub of a three-phase one. True with those of the last good list, or 0, when
 * the read failed. */
QKCOM_API qk_bool ReadVoltCur(double* first, double* second, const char* model, uint8_t port);

/* Sends the channel command "MC" with the four numbers to the main meter, which is on `port`; false when it
 * does not acknowledge it. Only for the models "QK8622" and "QK8623", spelled just so, and an empty one: for
 * any other nothing is sent and the result is true. */
QKCOM_API qk_bool Set_StdMeter_Channel(const char* model, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                                       uint8_t port);

/* The phase voltages of a symmetrical system: each line voltage divided by the square root of 3. */
QKCOM_API qk_bool GetPhaseVolt(double uab, double ubc, double uca, double* ua, double* ub, double* uc);

/* The standard constant with which error tests are started, in pulses per kWh: 10000 at load, and after an
 * output that of the meter's ranges. */
QKCOM_API double GetStdConst(void);
QKCOM_API void SetStdConst(double constant);

/* The same for harmonic error tests: 1000000 until a QK8622B tells its own. */
QKCOM_API double GetStdHarmConst(void);

/* Makes `model` the main meter and gives its constant in the ranges for this voltage and current; 24000000
 * for an unknown model. The constant in use does not change, but for a VD-6222 getCTRate, by which its
 * currents are scaled, becomes the current range of `amperes`. */
QKCOM_API double GetStdConstByModel(double volts, double amperes, const char* model);

/* Does nothing: the VD meters are always Modbus slave 55. */
QKCOM_API void SetDMAddr(int32_t address);

#endif
