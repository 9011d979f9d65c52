/* Bringing the source to a load point, correcting it against the standard meter, and switching it off.
 *
 * The output functions share these arguments:
 *
 *     wiring     0 to 10. 0, 7 and 10 are single-phase; 2, 4 and 6 three-wire; 1 is four-wire active.
 *                In modes 2, 3, 4 and 6 the voltages given are line voltages.
 *     u, i       100 %, in volts and amperes. Voltages are held at 1.2 times the first limit of SetMaxUI,
 *                currents at its second and at the source's maximum.
 *     frequency  In Hz; 0 keeps the present one.
 *     sequence   0 positive, 1 reverse.
 *     reverse    1 reverses the power; 3 takes voltages and currents per phase whatever the wiring; any other
 *                value is forward.
 *     element    "H" for all phases, or "A", "B" or "C" for the one that carries current.
 *     pf         A power factor from -1 to 1: "1.0", "0.5L", "0.8C". Or three U-to-I angles in degrees,
 *                "30;30;30". Written with commas, "30,30,30", they make `element` the angles of Ub and Uc
 *                from Ua, "120,240".
 *     model      The standard meter, as for StdMeter_Read; empty for none: the output is then not corrected.
 *     port       The source's.
 *
 * A call takes up to half a minute, and longer with harmonics. False does not mean that the terminals are
 * dead: only a source alarm makes the library switch off by itself. A value that the source's registers
 * cannot hold fails the call.
 */
#ifndef QKCOM_OUTPUT_H
#define QKCOM_OUTPUT_H

#include "../types.h"

/* --- Output and correction in one call. After false, GetDeviceLastError says why. --- */

/* The same percentages on all phases. */
QKCOM_API qk_bool Adjust_UI(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                            uint8_t reverse, double u_percent, double i_percent, const char* element,
                            const char* pf, const char* model, uint8_t port);

/* Adjust_UI that first drops the voltages to zero. */
QKCOM_API qk_bool Adjust_VA(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                            uint8_t reverse, double u_percent, double i_percent, const char* element,
                            const char* pf, const char* model, uint8_t port);

/* A voltage for each phase. */
QKCOM_API qk_bool Adjust_UI1(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                             uint8_t reverse, double ua_percent, double ub_percent, double uc_percent,
                             double i_percent, const char* element, const char* pf, const char* model,
                             uint8_t port);

/* A voltage and a current for each phase. */
QKCOM_API qk_bool Adjust_UI2(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                             uint8_t reverse, double ua_percent, double ub_percent, double uc_percent,
                             double ia_percent, double ib_percent, double ic_percent, const char* element,
                             const char* pf, const char* model, uint8_t port);

/* 100 % on all phases, with one U-to-I angle in degrees, which `reverse` does not turn. */
QKCOM_API qk_bool Adjust_UI3(int32_t wiring, double frequency, uint8_t sequence, uint8_t reverse, double u,
                             double i, const char* element, double angle, const char* model, uint8_t port);

/* Adjust_UI2 with such an angle. */
QKCOM_API qk_bool Adjust_UI4(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                             uint8_t reverse, double ua_percent, double ub_percent, double uc_percent,
                             double ia_percent, double ib_percent, double ic_percent, const char* element,
                             double angle, const char* model, uint8_t port);

/* Volts, amperes and degrees as they are: the angles of Ub and Uc from Ua, then those from U to I. */
QKCOM_API qk_bool Adjust_CUST(int32_t wiring, double frequency, double ua, double ub, double uc, double ia,
                              double ib, double ic, double angle_ub, double angle_uc, double phi_a,
                              double phi_b, double phi_c, const char* model, uint8_t port);

/* A current alone, in amperes on phase A, measured by the SFERE current standard. */
QKCOM_API qk_bool SFERE_I(double i, double frequency, uint8_t port);

/* The seconds that the steps of the last output took: "AdjustUIPrepareTime=0.3;GlAdjustPowerPrepareTime=0;"
 * and so on, seven in all. Room: 256 bytes. */
QKCOM_API qk_bool AnalyzeAdjustUI(char** text);

/* --- Output and correction in two calls ---
 *
 * These do not clear the last error, and not every failure sets it. They know no coil mode, and with
 * transformer ratios they divide `u` and `i` by the denominators. */

/* Adjust_UI, Adjust_UI2 and Adjust_CUST without the correction. */
QKCOM_API qk_bool Adjust_UI_New(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                                uint8_t reverse, double u_percent, double i_percent, const char* element,
                                const char* pf, const char* model, uint8_t port);
QKCOM_API qk_bool Adjust_UI2_New(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                                 uint8_t reverse, double ua_percent, double ub_percent, double uc_percent,
                                 double ia_percent, double ib_percent, double ic_percent, const char* element,
                                 const char* pf, const char* model, uint8_t port);
QKCOM_API qk_bool Adjust_CUST_New(int32_t wiring, double frequency, double ua, double ub, double uc,
                                  double ia, double ib, double ic, double angle_ub, double angle_uc,
                                  double phi_a, double phi_b, double phi_c, const char* model, uint8_t port);

/* Waits for the last output to be stable and corrects it; after a three-wire output it also puts the meter
 * into three-wire mode. False without an output before, with a silent meter, for an output that stays far
 * off or never settles, when the source does not take the reading, and when the meter does not take its
 * three-wire mode. SourceTestStop does not end it. */
QKCOM_API qk_bool Adjust_Revise_New(void);

/* --- Other corrections --- */

/* Corrects the last output once more, from a single reading. False without an output before, without a
 * reading or with one that is plainly wrong, and when the source does not acknowledge. */
QKCOM_API qk_bool Power_Revise(void);

/* Outputs volts, amperes and degrees, and waits until the meter built into the source shows them. With
 * `inside_revise` the source corrects itself by that meter; `three_wire` is as Set_OutPutMode. False when the
 * source does not acknowledge or does not get there. */
QKCOM_API qk_bool AdjustSourceInsideWithStdMeter(int32_t wiring, int32_t wave_type, double frequency,
                                                 double ua, double ub, double uc, double ia, double ib,
                                                 double ic, double phi_a, double phi_b, double phi_c,
                                                 double angle_ub, double angle_uc, qk_bool inside_revise,
                                                 qk_bool three_wire, uint8_t port);

/* --- Stopping. Both are meant to be called from a message handler too, while another call waits. --- */

/* Sets all voltages and currents to zero and stops a running output. It is final: no call that it interrupts
 * switches anything on again. False when the source does not acknowledge; the terminals may then be live, and
 * the run lamp and GetAlarmLedState go on showing the output. They show "off" only once the source has taken
 * the zero, which does not wait for the lamp. */
QKCOM_API qk_bool Power_Off(uint8_t port);

/* Sets the currents to zero, keeps the voltages and waits 1.5 s. A running output is not stopped: one that
 * has yet to write its set-point will do so. False when the source does not acknowledge; true at once while
 * nothing has been output. */
QKCOM_API qk_bool Power_Pause(uint8_t port);

#endif
