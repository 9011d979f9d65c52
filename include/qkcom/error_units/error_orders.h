/* The error units for hosts that name a port by its text, "COM3".
 *
 * The result is -1 for success and 2 for failure. The answers belong to the library, which stores their
 * addresses in your variables: do not free or change them. A port that does not open leaves them alone.
 */
#ifndef QKCOM_ERROR_ORDERS_H
#define QKCOM_ERROR_ORDERS_H

#include "../types.h"

typedef struct qk_answer {
    const char* first;
    const char* second;
} qk_answer;

/* Error_Start_Cust, with the answer "6" or, on failure, "21". The named port becomes the source's, and
 * carries the command only while the error units have no port yet. The command goes out at the error units'
 * settings, whoever used their port last. */
QKCOM_API int32_t ErrorCircles_gFun(const char* port_name, int32_t position, int32_t pulses,
                                    int32_t std_pulses, float unused1, const char** answer, int64_t unused2);

/* A numbered order. Unless the list says otherwise, `first` becomes "6" or, on failure, "15", and `second` is
 * left alone. Position 0 means all for the orders marked with a star.
 *
 *    2        reads the error: `first` is "12.345" and `second` the status character, both valid until that
 *             position is read again; "15" and "" on failure
 *    3*, 9*   the units' commands 04h and 0Bh
 *    4*, 5    Search_mark and Search_mark_Result
 *    6*, 7*   CRPSTA_start
 *    8        CRPSTA_Result
 *    10*, 11* Set_485_Channel, to connect and to release; no answer
 *    13 to 15 succeed and do nothing; no answer
 *    16, 17   select the pulse channels 8 and 0
 *
 * Any other order fails without an answer. */
QKCOM_API int32_t ErrorOrder_gFun(const char* port_name, int32_t order, int32_t position, int64_t unused,
                                  qk_answer* answer);

/* Mode 2 is order 8 with `second` empty. Any other mode fails without an answer. */
QKCOM_API int32_t ErrorPules_gFun(const char* port_name, int32_t mode, int32_t position, int64_t unused1,
                                  int32_t unused2, qk_answer* answer);

#endif
