/* Setting the standard meter's ranges by hand. A source output sets them by itself.
 *
 * `wiring` is the wiring mode, as for an output. `volts` and `amperes` are the values to be measured: the
 * meter goes into the smallest ranges that carry them, or into its top ranges. `model` becomes the model in
 * use. A meter that has no ranges to set, the VD-3622 and an empty model give true with nothing sent. The
 * QK8622B, QK8672, VG6422, VLW 722.6 and MTE meters do not acknowledge a setting, and the answer of an RD-31
 * or RX-30 is ignored: for them true means that it was sent.
 *
 * After a setting by hand the ranges of the meter on that port count as unknown: the next output asks the
 * meter for them, or sets its own ranges afresh. */
#ifndef QKCOM_METER_RANGES_H
#define QKCOM_METER_RANGES_H

#include "../types.h"

/* Takes the model in any accepted spelling and opens `port` with the settings that it needs. In the
 * low-current mode (revise mode 2) a current up to 12 mA counts tenfold, one up to 1.2 mA a hundredfold.
 * Ends with the wait DelayAfterGearChange of qkcomconf.ini. False when the meter does not take the setting:
 * a QN meter has to acknowledge each of its three commands. */
QKCOM_API qk_bool Set_Standard_Meter_Range(int32_t wiring, double volts, double amperes, const char* model,
                                           uint8_t port);

/* The bare setting, always at 9600 baud and without scaling or final wait. `model` must be a canonical name,
 * letter for letter. The RX-30, QK6646M, QK6436P, QK8244, YT194U and PS194U are not known here: like any
 * other name they are sent the commands of a QN meter. */
QKCOM_API qk_bool SetStdMeterPara(const char* model, int32_t wiring, double volts, double amperes,
                                  int32_t port);

/* Asks the next output to keep the meter's present ranges. The wish lapses when it needs a larger one. */
QKCOM_API void Set_Standard_Meter_SameRange(void);

#endif
