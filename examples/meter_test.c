/* A whole meter test: power the bench, read the standard meter, measure the error of each meter, power off.
 *
 *     meter_test SOURCE_COM METER_COM BUS_COM MODEL [POSITIONS]
 *     meter_test 3 4 5 QK8622 4
 *
 * On a real bench this puts 220 V and 5 A on the terminals of all three phases.
 */
#include <qkcom.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

enum { kFourWire = 1, kMeterConstant = 1200, kPulses = 3, kMeasureSeconds = 4 };

static char text[8192];
static char* buffer = text;

static int Fail(const char* what) {
    printf("%s\n", what);
    return 0;
}

static int PowerOn(const char* model, uint8_t source) {
    printf("Raising 3 x 220 V, 5 A, power factor 0.5L and correcting it against the standard meter...\n");
    if (Adjust_UI(kFourWire, 220, 5, 50, 0, 0, 100, 100, "H", "0.5L", model, source)) return 1;
    GetDeviceLastError(&buffer);
    printf("The output failed: %s\n", text);
    return 0;
}

static int ShowReading(const char* model, uint8_t source) {
    double u[3], i[3], angle[3];
    text[0] = '\0'; /* no special request */
    if (!StdMeter_Read_Real(&buffer, model, source)) return Fail("The standard meter does not answer.");
    if (sscanf(text, "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &u[0], &u[1], &u[2], &i[0], &i[1], &i[2],
               &angle[0], &angle[1], &angle[2]) == 9) {
        for (int phase = 0; phase < 3; ++phase) {
            printf("  %c  %8.3f V  %7.4f A  %6.2f deg\n", 'A' + phase, u[phase], i[phase], angle[phase]);
        }
    } else {
        printf("  %s\n", text);
    }
    printf("  standard constant %.0f pulses/kWh\n", GetStdConst());
    return 1;
}

static int MeasureErrors(int positions, uint8_t bus) {
    int all_answered = 1;
    printf("Measuring %d pulses of each meter at %d pulses/kWh...\n", kPulses, kMeterConstant);
    if (!Error_Start(0, kMeterConstant, kPulses, bus)) return Fail("The error test did not start.");
    Sleep(1000 * kMeasureSeconds);
    for (int position = 1; position <= positions; ++position) {
        if (Error_Read(&buffer, (uint8_t)position, bus)) {
            printf("  position %d  %6s %%\n", position, text + 2); /* behind the status and its comma */
        } else {
            printf("  position %d  no result\n", position);
            all_answered = 0;
        }
    }
    return all_answered;
}

int main(int argc, char** argv) {
    char model[100];
    if (argc < 5) return !Fail("usage: meter_test SOURCE_COM METER_COM BUS_COM MODEL [POSITIONS]");
    const uint8_t source = (uint8_t)atoi(argv[1]);
    const uint8_t bus = (uint8_t)atoi(argv[3]);
    const int positions = argc > 5 ? atoi(argv[5]) : 4;
    snprintf(model, sizeof model, "%s,%d,%d", argv[4], atoi(argv[2]), bus); /* names the ports too */

    setvbuf(stdout, NULL, _IONBF, 0);
    GetDllVersion(&buffer);
    printf("QKCOM %s\n", text);
    const int passed = PowerOn(model, source) && ShowReading(model, source) && MeasureErrors(positions, bus);

    /* Also after a failure: that does not mean that the terminals are dead. */
    printf("Switching off...\n");
    if (!Power_Off(source)) return !Fail("THE SOURCE DID NOT ANSWER: ITS TERMINALS MAY BE LIVE.");
    printf("The source is off.\n");
    return !passed;
}
