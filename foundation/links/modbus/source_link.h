// What the source has told about itself, and how it is asked. There is one source: a detection on any port
// holds for all later traffic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/serial/port_handle.h"
#include "foundation/state/library_state.h"

namespace qkcom {

inline constexpr int kSourceSlave = 0xB1;
inline constexpr int kSourceVersionRegister = 0x0000;
inline constexpr int kSourceNotAsked = -100;

struct SourceLinkState {
    int SourceProtocolVersion = kSourceNotAsked;  // the generation; a meter read may assume one
    bool SourceIdentified = false;                // the source itself has told its generation
    double SourceIMax = 200;                      // A

    std::atomic<bool> EncryptEnabled = false;  // the port probes read it too
    std::string SessionKey;                    // never logged
    bool EnvelopeLost = false;                 // it was in use when the source left a detection unanswered
    std::uint64_t AskedInCall = 0;             // the host's call that last asked it on its own line

    int HarmVersion = 0;
    bool HarmABC = false;    // it takes harmonics per phase
    int HarmOutputType = 0;  // 1: it raises harmonics on command
    bool FloatReviseMode = false;
};

inline SourceLinkState& SourceLink() { return LibraryState<SourceLinkState>(); }

// Reads generation, current limit and capabilities, and fetches a session key when the source demands the
// envelope.
bool DetectSourceProtocol(const PortHandle& port);

// DetectSourceProtocol, unless the source has told its generation already. One that a meter read assumed
// does not count: the envelope, the current limit and the harmonic flags are still unknown. Nor does one
// whose envelope was lost: the source then ignores whatever the library sends. False without asking when
// the source has been asked already in this call of the host's.
bool DetectSourceOnce(const PortHandle& port);

// On a dead line each detection costs seconds, so a call of the host's runs at most one on the source's line.
bool SourceAskedInThisCall();

// Whether this handle is the source's line.
bool IsSourceLine(const PortHandle& port);

// A source that demands the envelope ignores plain frames, and any under the wrong key. When a fault of the
// line has left the library with those, these make the next DetectSourceOnce ask again.
void ForgetSourceIfEnvelopeLost();
void ForgetSourceIfKeyMissing();

}  // namespace qkcom
