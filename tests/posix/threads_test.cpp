// All that involves more than one thread. These tests also run under ThreadSanitizer.
#include <atomic>
#include <thread>

#include "tests/posix/posix_test.h"
#include "tests/sim/instruments/bus.h"
#include "tests/sim/instruments/qn_meter.h"

namespace qkcom {
namespace {

using Threads = PosixTest;

TEST_F(Threads, PortsAreProbedWhileAnotherThreadChangesTheLogLevel) {
    sim::Source source, second_source;
    sim::Bus bus;
    // COM13 has no instrument, so it must be missing from the result, although its port can be
    // opened.
    const sim::ServedLine lines[] = {{ports.Link(3), {&source}},
                                     {ports.Link(4), {&second_source}},
                                     {ports.Link(12), {&bus}},
                                     {ports.Link(13), {}}};
    const std::jthread switcher{[](const std::stop_token& stop) {
        // The level runs through 2, 3, 4, 1 and round again. The thread is asked to stop and
        // joined when the test leaves its scope, before the lines close.
        for (int round = 0; !stop.stop_requested(); platform::Pause()) SetDebugMode(1 + ++round % 4);
    }};
    // `other` has room for an empty text and no more.
    char found[128], other[1];
    char *found_pointer = found, *other_pointer = other;
    EXPECT_TRUE(DetectDeviceInfo(&found_pointer, &other_pointer));
    EXPECT_STREQ(found, "port,portno=3,porttype=0;port,portno=4,porttype=0;port,portno=12,porttype=2;");
}

TEST_F(Threads, OutputIsStoppedFromASecondThread) {
    sim::Source source;
    sim::QnMeter meter{source};
    // Atomic, because the source may report its change from the line's serving thread while the
    // stopper and the test read the flag.
    std::atomic<bool> under_way = false;
    source.OnChange([&] { under_way = true; });
    const sim::ServedLine line{ports.Link(3), {&source, &meter}};
    // The loop also watches the stop request: if the source never changed, joining this thread
    // would otherwise hang the test.
    const std::jthread stopper{[&](const std::stop_token& stop) {
        while (!under_way && !stop.stop_requested()) platform::Pause();
        SourceTestStop();
        ErrUnitUpgradeStop();
    }};
    SetDebugMode(2);
    EXPECT_FALSE(Adjust_UI(1, 220, 5, 50, 0, 0, 100, 100, "H", "1.0", "QK8622", 3));
    // Shows that the adjustment failed after the source had begun to change, and was not just
    // refused at the start.
    EXPECT_TRUE(under_way);
}

}  // namespace
}  // namespace qkcom
