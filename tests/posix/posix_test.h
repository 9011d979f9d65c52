// The fixture of the tests that run the library on the POSIX platform, in real time.
#pragma once

#include <gmock/gmock.h>

#include "platform/platform.h"
#include "qkcom.h"
#include "tests/pty/pseudo_terminal.h"

namespace qkcom {

class PosixTest : public testing::Test {
protected:
    PosixTest() {
        LibraryEntry(Reason::Attach);
        SetCommPortDelay(0, 0);
    }
    ~PosixTest() override { LibraryEntry(Reason::Detach); }

    sim::PortFolder ports;
};

}  // namespace qkcom
