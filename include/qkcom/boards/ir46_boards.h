/* What the IR46 edition of the bench adds to the common board and to the boards of the positions. The rules
 * at the top of switch_boards.h hold here too; every value is a digit unless a function says otherwise.
 */
#ifndef QKCOM_IR46_BOARDS_H
#define QKCOM_IR46_BOARDS_H

#include "../types.h"

/* --- The common board --- */

/* Switches the bench's RS-485 lines. */
QKCOM_API qk_bool Set485State(int32_t state, uint8_t port);

/* Switches a carrier channel, counted from 1, and selects the carrier's phase. */
QKCOM_API qk_bool SetCarrierChannelState(int32_t channel, int32_t state, uint8_t port);
QKCOM_API qk_bool SetCarrierPhase(int32_t phase, uint8_t port);

/* The hook state and the phase of the meters. */
QKCOM_API qk_bool SetMeterHookState(int32_t state, uint8_t port);
QKCOM_API qk_bool SetMeterPhase(int32_t phase, uint8_t port);

/* The wave shaping for the even-harmonic and DC tests. */
QKCOM_API qk_bool SetEvenHarmonicAndDCWave(int32_t wave, uint8_t port);

/* Selects the null circuit. */
QKCOM_API qk_bool SelectNullCiruit(int32_t circuit, uint8_t port);

/* Switches to standard meter `index`, 0 to 10. Source outputs use that meter from now on, whether or not the
 * board answered. Any other index is false and changes nothing. */
QKCOM_API qk_bool TransferStdMeter(int32_t index, uint8_t port);

/* The power and the type of the voltage test. */
QKCOM_API qk_bool SetVoltTestPower(int32_t power, uint8_t port);
QKCOM_API qk_bool SetVoltTestType(int32_t kind, uint8_t port);

/* Switches the ground fault. */
QKCOM_API qk_bool SetGroundFault(int32_t state, uint8_t port);

/* Selects the short-time over-current, and starts it. */
QKCOM_API qk_bool SetShortTimeOverCurrent(int32_t current, uint8_t port);
QKCOM_API qk_bool ShortTimeOverCurrent_Start(uint8_t port);

/* Connects the Rogowski coils, then waits 0.5 s. */
QKCOM_API qk_bool ConnectRCoil(int32_t state, uint8_t port);

/* The same on benches with three coil boards, 0Ah to 0Ch. It stops at the first that does not answer. */
QKCOM_API qk_bool ConnectRCoil_old(int32_t state, uint8_t port);

/* --- The positions --- */

/* Selects the position's RS-485 channel. */
QKCOM_API qk_bool Change485Channel(int32_t position, int32_t channel, uint8_t port);

/* Sets a channel of the temperature controller to 0 to 6553.5 degrees, in steps of 0.1. */
QKCOM_API qk_bool TemperatureControl_8ch(int32_t position, int32_t channel, double degrees, uint8_t port);

/* The temperatures in degrees, each followed by a comma: "25.0,25.6,". False when the reply ends in half a
 * value. Room: 876 bytes. */
QKCOM_API qk_bool TemperatureRead_8ch(char** temperatures, int32_t position, uint8_t port);

/* The bypass state; -1 without a reply of exactly one digit. */
QKCOM_API int32_t ReadByPassState(int32_t position, uint8_t port);

/* Trip feedback and circuit state; position 0 for all. */
QKCOM_API qk_bool SetTripFeedback(int32_t position, int32_t state, uint8_t port);
QKCOM_API qk_bool SetCircuitState(int32_t position, int32_t state, uint8_t port);

/* Starts and stops the pulse sampling. */
QKCOM_API qk_bool PulseSamplingStart(int32_t position, uint8_t port);
QKCOM_API qk_bool PulseSamplingStop(int32_t position, uint8_t port);

/* The sampled bytes in decimal, "0,17,255". Room: 1000 bytes. */
QKCOM_API qk_bool PulseSamplingRead(char** samples, int32_t position, uint8_t port);

#endif
