// Runs a command while a simulated bench answers on the ports of $QKCOM_PORT_DIR: a source that is 0.5 % off
// on COM3, a QN standard meter on COM4, and error units with four meters on COM5.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/pty/pseudo_terminal.h"
#include "tests/sim/instruments/error_units.h"
#include "tests/sim/instruments/qn_meter.h"
#include "tests/sim/instruments/source.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: simulated_bench COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    sim::Source source;
    source.gain_error = 0.005;
    source.angle_error = 0.2;
    source.settling_seconds = 1;
    sim::QnMeter meter{source};
    // The meter's pulses have the same frequency at the full scale of every range.
    sim::ErrorUnits bus{[&] { return 1.92e10 / (meter.PresentRanges().u * meter.PresentRanges().i); }};
    bus.meters = {{1, {.error = 0.12}}, {2, {.error = -0.35}}, {3, {.error = 0.045}}, {4, {.error = 1.8}}};

    const sim::PortFolder ports;
    const sim::ServedLine source_line{ports.Link(3), {&source}};
    const sim::ServedLine meter_line{ports.Link(4), {&meter}};
    const sim::ServedLine bus_line{ports.Link(5), {&bus}};

    pid_t command = 0;
    int status = 0;
    if (posix_spawnp(&command, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "simulated_bench: cannot run %s\n", argv[1]);
        return 127;
    }
    waitpid(command, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
