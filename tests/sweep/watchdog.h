// Names the case that is running when a sanitizer stops the program, and stops one that hangs.
#pragma once

#include <string>

namespace sweep {

// Watches the machine that was reset last, until the next one is.
void Watch(const std::string& description);

}  // namespace sweep
