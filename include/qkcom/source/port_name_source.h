/* The source and its QN standard meter, for hosts that name a port by a text and expect integer results.
 *
 * A port name is "COM3": any three characters and the number. Results are -1 for success and 2 for failure.
 * Arguments called `unused` have no effect. A stop from before one of these calls does not hold it up.
 */
#ifndef QKCOM_PORT_NAME_SOURCE_H
#define QKCOM_PORT_NAME_SOURCE_H

#include "../types.h"

/* Percentages for every later OutPutData_gSub: one that scales its current, and those of the three voltages.
 * 0 stands for 100, as at load. Always -1. */
QKCOM_API int32_t RaiseVA(float unused1, float unused2, float unused3, float current_percent, int32_t unused4,
                          float ua_percent, float ub_percent, float uc_percent);

/* Brings the source to an output and the meter into its ranges. The meter's model becomes "QN8626C-77".
 *
 *     revise         1 then corrects the source once by the meter, if that answers
 *     wiring_type    1 to 7 for the wiring modes 2, 4, 3, 6, 1, 5 and 5; any other for mode 0
 *     direction      0 or 2 forward, any other reverse
 *     phase_seq      0 positive, 1 reverse
 *     volts, amperes what 100 % is
 *     frequency      Hz, and a sine; 0 keeps frequency and wave type
 *     element        "IA", "IB" or "IC"; any other text for all three
 *     power_factor   such as "1.0" or "0.5L"; "0.86L" and "0.86C" count as 0.8 */
QKCOM_API int32_t OutPutData_gSub(int32_t revise, int32_t unused1, const char* port_name, int32_t wiring_type,
                                  int32_t direction, int32_t phase_seq, float volts, float amperes,
                                  float frequency, const char* element, int32_t current_percent,
                                  const char* power_factor, int32_t unused2, int32_t unused3, int64_t unused4,
                                  int64_t unused5);

/* Takes voltages and currents to zero, whatever the state of the meter; an output that it interrupts stays
 * off. 2 when the source has not acknowledged that. */
QKCOM_API int32_t SourceClear_Fun(const char* port_name);

/* Takes the currents to zero and all three voltages to 100 %. */
QKCOM_API void Source_Pause_gSub(const char* port_name);

/* Reads the meter of the last output, as a "QN8626C-77". With a `selector` other than "55" or a `mode` other
 * than 3 it does nothing and is -1.
 *
 * `texts` is an array of 18 pointers, which come to point at Ua, Ub, Uc, Ia, Ib, Ic, the three phase angles,
 * Qa, Qb, Qc, Sb, Sc, Sa, Pc, Pa and Pb. A single-phase bench fills fewer. These texts belong to the library
 * and last until the next call. When the meter cannot be read, the first is "RECV_BAD" and the others are
 * empty; when the source cannot, the pointers are left alone. */
QKCOM_API int32_t OperationHC_Fun(int32_t unused1, const char* port_name, const char* selector, int32_t mode,
                                  int32_t unused2, char** texts);

/* Mini_Adjust with its four bytes as decimal texts: mind their order. */
QKCOM_API int32_t AdjustMove_Fun(const char* port_name, int32_t unused, const char* byte2, const char* byte3,
                                 const char* byte0, const char* byte1);

#endif
