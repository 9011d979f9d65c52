/* The demand test: the average of the standard meter's total active power over a window of time. */
#ifndef QKCOM_DEMAND_H
#define QKCOM_DEMAND_H

#include "../types.h"

/* Makes `model` the library's standard meter, and samples it on its port every five seconds. It does not
 * return until Demand_Test_Stop is called, from one of your message handlers for instance, and is then true.
 * A sample that three reads do not bring is left out. The newest 10000 samples, some 14 hours, are kept until
 * the next start. The QN meters, the QK8622B and the VD meters report their total active power to this test;
 * with any other meter no sample is taken, and Demand_Test_Read stays false. */
QKCOM_API qk_bool Demand_Test_Start(const char* model, uint8_t port);

/* Ends the sampling when the next sample is due. Always true. May be called from any thread. */
QKCOM_API qk_bool Demand_Test_Stop(void);

/* The mean, in W, of the newest sample and those at most `window` seconds older, during a test or after it.
 * False, with `average` untouched, while there are fewer than two samples and for a negative window. */
QKCOM_API qk_bool Demand_Test_Read(double* average, double window);

#endif
