// Load and unload. Neither talks to a device, and nothing that goes wrong in them keeps the host from
// running.
#include "foundation/files/debug_log.h"
#include "foundation/files/settings_files.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/config.h"
#include "platform/platform.h"

namespace qkcom {
namespace {

void Attach() {
    RebuildLibraryState();
    // Statics die in reverse order of their birth: what Detach and the log thread need is born here.
    Ports();
    Config();
    Identity() = {platform::LibraryFile(), platform::LibraryWriteTime()};
    LoadDllConfig();
}

void Detach() {
    StopLogThread();
    CloseAllPorts();
}

}  // namespace

void LibraryEntry(Reason reason) noexcept {
    try {
        reason == Reason::Attach ? Attach() : Detach();
    } catch (const std::exception&) {
        // The library goes on with its defaults.
    }
}

}  // namespace qkcom
