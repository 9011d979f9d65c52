/* The harmonics that a QK8622B standard meter measures.
 *
 * `port` is the meter's port, and `model` only goes into the log. Orders are listed in decimal, such as
 * "3,5,7". Each request is tried three times. A function is false with empty texts when the meter does not
 * answer or an order is no whole number, and with its texts untouched when the port does not open.
 */
#ifndef QKCOM_METER_HARMONICS_H
#define QKCOM_METER_HARMONICS_H

#include "../types.h"

/* The content of the listed orders, up to 255, in the voltages and in the currents. Each text gets an item
 * such as "Ua:time=3,angle=30.00,percent=10.00;" for every channel and order that the meter reports: order,
 * angle in degrees and percent of the fundamental. Room: 1800 bytes each. All three phases are asked once the
 * source is known to take harmonics per phase, otherwise phase A. Either list may be empty. */
QKCOM_API qk_bool ReadHarmData(char** voltages, char** currents, const char* u_orders, const char* i_orders,
                               const char* model, uint8_t port);

/* The active powers of the listed orders on `phase` 1, 2 or 3, in W, each followed by ",": "123.40,0.00,". An
 * order that the meter does not report, as any above 99, is 0.00. Room: 8 bytes an order, and 1. */
QKCOM_API qk_bool ReadHarmPower(char** powers, const char* orders, const char* model, uint8_t phase,
                                uint8_t port);

/* The active power of the orders 2 to 99 of all three phases together, in W: "17.25". Room: 16 bytes. */
QKCOM_API qk_bool ReadAllHarmPower(char** power, const char* model, uint8_t port);

#endif
