// Runs a command while a simulated bench answers on the ports of $QKCOM_PORT_DIR: the source on COM3 and the
// error units on COM5.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/pty/pseudo_terminal.h"
#include "tests/sim/instruments/bus.h"
#include "tests/sim/instruments/source.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: simulated_bench COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    sim::Source source;
    sim::Bus bus;

    const sim::PortFolder ports;
    const sim::ServedLine source_line{ports.Link(3), {&source}};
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
