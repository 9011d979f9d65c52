// The simulated machine that the library runs on in the tests. Its time is virtual: it stands still except
// in a pause, which takes exactly one millisecond, once every thread has come to one.
#pragma once

#include <filesystem>
#include <functional>

#include "tests/sim/line.h"

namespace sim {

// A new machine without ports, at second 0, with the library in `folder` and the host in its subfolder
// "host".
void ResetMachine(const std::filesystem::path& folder);

// The line on COM`number`. The port exists from the first call on.
Line& Com(int number);

// A window message of the host: `call` runs inside the first wait from `delay` seconds on.
void Post(double delay, std::function<void()> call);

// How often the library has used or closed a handle that was not open.
int StaleHandleUses();

}  // namespace sim
