/* Error tests, constant tests and pulse counting in the error unit of each meter position.
 *
 * These rules hold for all functions of the error units, here and in the headers beside this one.
 *
 * Positions  count from 1. Position 0 means all positions where a function says so: nobody answers then, and
 *            the result is true once the command is written. Elsewhere 0 is the bench's common board.
 *            Position 190 has the address of a broadcast, at which a read is sent once and is false.
 * Results    are true when the unit answered, in one of three tries. A number that is not finite is
 *            false, and nothing is sent. When the port does not open, no output is written.
 * Constants  are in pulses per kWh.
 * Channels   `low_channel` and `high_channel` choose the pulse inputs of a unit of the 2020 edition. Unless a
 *            function says otherwise, a high channel other than 0, 1 or 2 is not sent.
 */
#ifndef QKCOM_ERROR_TESTS_H
#define QKCOM_ERROR_TESTS_H

#include "../types.h"

/* --- Starting an error test; position 0 starts all ---
 *
 * One measurement lasts `pulses` of the meter. The standard pulses that they are worth follow from the two
 * constants, and from the transformer ratios of Set_HMC_2011 or Set_HMC_2016. False for a meter constant of 0
 * and for more than 2147483647 standard pulses. A unit that answers with a refusal counts as started. */

/* The same function twice. The start for all is sent twice and takes 0.2 s. */
QKCOM_API qk_bool Error_Start(uint8_t position, double meter_const, int32_t pulses, uint8_t port);
QKCOM_API qk_bool Error_Start_IntPulse(uint8_t position, double meter_const, int32_t pulses, uint8_t port);

/* The start for all is sent once, as in the functions below. */
QKCOM_API qk_bool Error_StartL(int32_t position, double meter_const, int32_t pulses, uint8_t port);

/* With the standard meter's constant for harmonic tests. */
QKCOM_API qk_bool Harm_Error_Start(uint8_t position, double meter_const, int32_t pulses, uint8_t port);

/* With your own count of standard pulses. */
QKCOM_API qk_bool Error_Start_Cust(uint8_t position, int32_t pulses, int32_t std_pulses, uint8_t port);

/* With a correction for the unit to apply, rounded to hundredths; false beyond -9.99 to 9.99. */
QKCOM_API qk_bool Error_Start_Correct(uint8_t position, double meter_const, double correction, int32_t pulses,
                                      uint8_t port);

/* Error_StartL, Harm_Error_Start and Error_Start_Cust for the 2020 edition. */
QKCOM_API qk_bool Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel,
                                  double meter_const, int32_t pulses, uint8_t port);
QKCOM_API qk_bool Harm_Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel,
                                       double meter_const, int32_t pulses, uint8_t port);
QKCOM_API qk_bool Error_Start2020_Cust(uint8_t position, uint8_t high_channel, uint8_t low_channel,
                                       int32_t pulses, int32_t std_pulses, uint8_t port);

/* --- Reading an error ---
 *
 * The text is the unit's status character, a comma and the error in percent: "1,-0.150". Without an answer
 * the result is false and the text empty; when the unit's field is no number, false with that field as the
 * text. Room: 32 bytes for any real error, 320 for whatever a unit could send. */

/* An amount that Error_Read, Error_Read2020 and Error_Read2025 add to every error; 0 at load. */
QKCOM_API void set_error_factor(double factor);

/* Three decimals; after Set_ErrFmt, four, as Error_Read2020. */
QKCOM_API qk_bool Error_Read(char** text, uint8_t position, uint8_t port);

/* Four decimals; the 2025 edition has one error for each channel. */
QKCOM_API qk_bool Error_Read2020(char** text, uint8_t position, uint8_t port);
QKCOM_API qk_bool Error_Read2025(char** text, uint8_t position, uint8_t channel, uint8_t port);

/* Three decimals, whatever Set_ErrFmt and set_error_factor say. */
QKCOM_API qk_bool Error_Read2020_1(char** text, uint8_t position, uint8_t port);

/* --- Constant tests and pulse counting ---
 *
 * Position 0 starts the common board and then all positions. The transformer ratios play no part, and both
 * channels are always sent. */

QKCOM_API qk_bool ConstTest_Start(uint8_t position, double meter_const, uint8_t port);
QKCOM_API qk_bool ConstTest_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel,
                                      double meter_const, uint8_t port);
QKCOM_API qk_bool Count_Start(uint8_t position, uint8_t port);
QKCOM_API qk_bool Count_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, uint8_t port);

/* The energies since the start, in kWh; the meter's is 0 at position 0. False when a count is no number or a
 * constant is 0: the meter's energy may have been written by then. */
QKCOM_API qk_bool ConstPulse_Read(double* meter_energy, double* std_energy, double meter_const,
                                  uint8_t position, uint8_t port);

/* The same with one more meter pulse, if any was counted, and its share of the standard pulses. */
QKCOM_API qk_bool ConstPulse_Read_withFirstPulse(double* meter_energy, double* std_energy, double meter_const,
                                                 uint8_t position, uint8_t port);

/* The standard pulses since the start. Left alone on failure. */
QKCOM_API qk_bool STD_Pulse_Read(double* std_pulses, uint8_t position, uint8_t port);

/* The meter's pulses since the start. 0 and false without an answer and for a count that is no number. */
QKCOM_API qk_bool Count_Read(int32_t* count, uint8_t position, uint8_t port);

#endif
