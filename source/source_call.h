// One host call's line to the source, and what makes switching off final.
//
// Power_Off may run inside any wait of another call. It then eats the acknowledgement that the call is
// waiting for, and the call would write again, or go on to its next step, and make the terminals live behind
// the host's back. The run flag cannot prevent that: it is tested only between steps, and the next output
// overwrites it. So switch-offs are counted. Every export makes a SourceCall before its first wait and writes
// through it; once the count has moved on, nothing of that call reaches the wire but a set-point of zero.
#pragma once

#include <cstdint>

#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "source/source_state.h"

namespace qkcom {

inline constexpr Tries kSourceTries{3, 0.3};

class SourceCall {
public:
    // On the port in the source's slot, if there is one.
    SourceCall() = default;

    // Opens a port into the source's slot, and goes on with that one.
    bool Open(int port_no, std::string_view settings = Ports().SourcePortSetting);

    // Goes on with a port that is to stay out of the slot.
    void Use(const PortHandle& port) { port_ = port; }

    const PortHandle& Port() const { return port_; }

    // The output has been switched off since this call began.
    bool SwitchedOff() const { return SourceControl().SwitchOffs != switch_offs_; }

    // Its current has been taken away since this call began.
    bool Paused() const { return SourceControl().Pauses != pauses_; }

    // Switched off, or asked to stop.
    bool Stopped() const;

    // For the link: withdraws a write once SwitchedOff. The second also does so at a pause from now on.
    Withdrawn UntilSwitchedOff() const;
    Withdrawn UntilSwitchedOffOrPaused() const;

    // Writes registers of the source. False when it is not acknowledged, or withdrawn.
    bool Write(int first_register, ByteView data, Tries tries = kSourceTries) const;

private:
    PortHandle port_ = SourceHandle();
    std::uint64_t switch_offs_ = SourceControl().SwitchOffs;
    std::uint64_t pauses_ = SourceControl().Pauses;
};

// Whoever switches the output off, or takes its current away, says so first. It binds every call under way.
inline void AnnounceSwitchOff() { ++SourceControl().SwitchOffs; }
inline void AnnouncePause() { ++SourceControl().Pauses; }

}  // namespace qkcom
