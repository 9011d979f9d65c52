/* The power that the meters under test consume, measured by boards on the error-unit bus.
 *
 * Position p, from 1 to 28, has the measuring elements 3p-2, 3p-1 and 3p for its phases A, B and C. An
 * element above 85 is false, and nothing is sent. A read without an answer is false with the empty text; when
 * the port does not open, the text is left alone.
 */
#ifndef QKCOM_POWER_CONSUMPTION_H
#define QKCOM_POWER_CONSUMPTION_H

#include "../types.h"

/* 1 switches the bench to the power-consumption test, any other value back. */
QKCOM_API qk_bool SetPowerTest(uint8_t on, uint8_t port);

/* The loss in the voltage circuit, "123.4567", and in the current circuit, "123.46". False with the board's
 * field as the text when that is no number. Room: 16 bytes. */
QKCOM_API qk_bool PowerLossU_Read(char** text, uint8_t position, uint8_t port);
QKCOM_API qk_bool PowerLossI_Read(char** text, uint8_t position, uint8_t port);

/* Sets an element to type 0, 1 or 2. Any other type sends the command without one. */
QKCOM_API qk_bool Power_Measure_CTL(uint8_t element, uint8_t type, uint8_t port);

/* Quantity 0 or 1 of an element with two decimals, or quantity 2 with three (four in the 2020 edition); false
 * for any other. A mode other than 0 sends nothing and is true with the empty text. Room: 16 bytes. */
QKCOM_API qk_bool Power_Measure_Read_Single(char** text, uint8_t element, uint8_t mode, uint8_t quantity,
                                            uint8_t port);
QKCOM_API qk_bool Power_Measure_Read_Single2020(char** text, uint8_t element, uint8_t mode, uint8_t quantity,
                                                uint8_t port);

/* The three quantities of phases A, B and C, each followed by a comma. The third is multiplied by that
 * phase's current in the present measurement, which StdMeter_Read_Real renews. Wiring 0 reads phase A only
 * and wiring 2 skips phase B, leaving their fields empty. A quantity that fails is empty too, and makes the
 * result false. Position 0 gives the empty text. False with the text left alone when the standard meter does
 * not answer. Room: 256 bytes. */
QKCOM_API qk_bool Power_Measure_READ(char** text, uint8_t position, uint8_t wiring, uint8_t port);
QKCOM_API qk_bool Power_Measure_READ2020(char** text, uint8_t position, uint8_t wiring, uint8_t port);

#endif
