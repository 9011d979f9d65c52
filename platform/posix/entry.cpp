// Attaches the library when it is loaded, and detaches it when it is unloaded or the process ends.
#include "platform/platform.h"

namespace {

const struct Lifetime {
    Lifetime() { qkcom::LibraryEntry(qkcom::Reason::Attach); }
    ~Lifetime() { qkcom::LibraryEntry(qkcom::Reason::Detach); }
} lifetime;

}  // namespace
