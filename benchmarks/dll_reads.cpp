// A host of QKCOM.dll. It prints the milliseconds of a register read for lines.cpp, which serves its line.
#include "benchmarks/register_read.h"

int main() {
    using namespace benchmarks;
    const qk_handle port = OpenSourceLine();
    std::printf("%f\n", MedianMilliseconds(kReads, [&] { ReadWithLibrary(port); }));
}
