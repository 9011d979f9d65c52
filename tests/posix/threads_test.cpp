// All that involves more than one thread. These tests also run under ThreadSanitizer.
#include <thread>

#include "tests/posix/posix_test.h"
#include "tests/sim/instruments/bus.h"
#include "tests/sim/instruments/source.h"

namespace qkcom {
namespace {

using Threads = PosixTest;

TEST_F(Threads, PortsAreProbedWhileAnotherThreadChangesTheLogLevel) {
    sim::Source source, second_source;
    sim::Bus bus;
    const sim::ServedLine lines[] = {{ports.Link(3), {&source}},
                                     {ports.Link(4), {&second_source}},
                                     {ports.Link(12), {&bus}},
                                     {ports.Link(13), {}}};
    const std::jthread switcher{[](const std::stop_token& stop) {
        for (int round = 0; !stop.stop_requested(); platform::Pause()) SetDebugMode(1 + ++round % 4);
    }};
    char found[128], other[1];
    char *found_pointer = found, *other_pointer = other;
    EXPECT_TRUE(DetectDeviceInfo(&found_pointer, &other_pointer));
    EXPECT_STREQ(found, "port,portno=3,porttype=0;port,portno=4,porttype=0;port,portno=12,porttype=2;");
}

}  // namespace
}  // namespace qkcom
