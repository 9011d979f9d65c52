#include "source/source_call.h"

#include "foundation/state/output_state.h"

namespace qkcom {

bool SourceCall::Open(int port_no, std::string_view settings) {
    if (!OpenCommPortEntry(Ports().SourcePort, settings, port_no)) return false;
    port_ = SourceHandle();
    return true;
}

bool SourceCall::Stopped() const { return SwitchedOff() || Output().OutputState == RunFlag::StopRequested; }

Withdrawn SourceCall::UntilSwitchedOff() const {
    return [this] { return SwitchedOff(); };
}

Withdrawn SourceCall::UntilSwitchedOffOrPaused() const {
    return
        [this, pauses = SourceControl().Pauses] { return SwitchedOff() || SourceControl().Pauses != pauses; };
}

bool SourceCall::Write(int first_register, ByteView data, Tries tries) const {
    return MWriteMultiRetry(port_, kSourceSlave, first_register, data, tries, UntilSwitchedOff());
}

}  // namespace qkcom
