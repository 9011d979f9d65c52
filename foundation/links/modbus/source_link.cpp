// The version register reads ABCD in hex: bit 0 of A says that there is a flag register, B is the generation
// (plus 8 when the envelope is required), and CD the maximum current in tens of amperes.
#include "foundation/links/modbus/source_link.h"

#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/envelope.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/host_call.h"
#include "foundation/text/text.h"

namespace qkcom {
namespace {

constexpr int kHasFlagRegister = 0x1000;
constexpr int kRequiresEnvelope = 0x0800;

constexpr int kFlagRegister = 0x0906;
constexpr int kNoFlags = 0xFFFF;
constexpr int kFlagHarmVersion2 = 0x0001;
constexpr int kFlagHarmPerPhase = 0x0002;
constexpr int kFlagFloatRevise = 0x0010;
constexpr int kFlagHarmOutputType = 0x0100;

void AdoptVersion(int version) {
    SourceLinkState& link = SourceLink();
    link.EncryptEnabled = (version & kRequiresEnvelope) != 0;
    link.EnvelopeLost = false;
    link.SourceIdentified = true;
    link.HarmVersion = link.EncryptEnabled ? 1 : 0;
    link.SourceProtocolVersion = (version >> 8 & 7) == 6 ? 6 : 5;
    link.SourceIMax = (version & 0xFF) * 10;
    DebugLog("version;imax;enc",
             Cat(link.SourceProtocolVersion, ',', link.SourceIMax, ',', link.EncryptEnabled ? 1 : 0));
}

// False when the register could not be read.
bool AdoptFlags(const std::optional<Bytes>& reply, bool enveloped) {
    SourceLinkState& link = SourceLink();
    const int flags = reply ? WordAt(*reply, 0) : kNoFlags;
    if (!reply) DebugLog("harmflagReadErr", kRecvBad);
    if (flags == kNoFlags) {
        link.HarmVersion = reply && enveloped ? 1 : 0;
        link.HarmABC = false;
        link.HarmOutputType = 0;
        return reply.has_value();
    }
    link.HarmVersion = (flags & kFlagHarmVersion2) != 0 ? 2 : 1;
    link.HarmABC = (flags & kFlagHarmPerPhase) != 0;
    link.HarmOutputType = (flags & kFlagHarmOutputType) != 0 ? 1 : 0;
    if (enveloped) link.FloatReviseMode = (flags & kFlagFloatRevise) != 0;
    return true;
}

std::string HarmFlagsText() {
    const SourceLinkState& link = SourceLink();
    return Cat("GLHarmOutputType:", link.HarmOutputType, ",glharmabc:", link.HarmABC,
               ",glharmversion:", link.HarmVersion);
}

bool FinishPlain(const PortHandle& port, bool has_flags) {
    if (!has_flags || AdoptFlags(MReadNoEncrypt(port, kSourceSlave, kFlagRegister, 1), false)) {
        DebugLog("HarmFlagRead", HarmFlagsText());
    }
    return true;
}

// A source that demands the envelope hears nothing without its present key, so it must be asked again before
// it is next talked to.
void LoseEnvelope() {
    SourceLinkState& link = SourceLink();
    link.EnvelopeLost = true;
    link.SourceIdentified = false;
}

bool FinishEnveloped(const PortHandle& port, bool has_flags) {
    const std::optional<std::string> key = FetchSessionKey(port);
    if (!key) {
        LoseEnvelope();
        return false;
    }
    SourceLink().SessionKey = *key;
    SourceLink().EncryptEnabled = !key->empty();
    if (has_flags && AdoptFlags(MRead(port, kSourceSlave, kFlagRegister, 1), true)) {
        DebugLog("HarmFlagRead", Cat(HarmFlagsText(), ",glfloatReviseMode:", SourceLink().FloatReviseMode));
    }
    if (key->empty()) LoseEnvelope();
    return !key->empty();
}

void ForgetSource() {
    SourceLink().SourceProtocolVersion = kSourceNotAsked;
    SourceLink().SourceIdentified = false;
}

}  // namespace

bool DetectSourceProtocol(const PortHandle& port) {
    // Only the source's own line says anything about the source.
    if (IsSourceLine(port)) SourceLink().AskedInCall = HostCall::Current();
    // The envelope stays as it is during this read, so that a nested Power_Off still reaches the source.
    const auto reply =
        Retry({3}, [&] { return MReadNoEncrypt(port, kSourceSlave, kSourceVersionRegister, 1); });
    if (!reply) {
        if (SourceLink().EncryptEnabled.exchange(false)) LoseEnvelope();
        return false;
    }

    const int version = WordAt(*reply, 0);
    AdoptVersion(version);
    Delay(0.1);
    const bool has_flags = (version & kHasFlagRegister) != 0;
    return (version & kRequiresEnvelope) != 0 ? FinishEnveloped(port, has_flags)
                                              : FinishPlain(port, has_flags);
}

bool DetectSourceOnce(const PortHandle& port) {
    if (SourceLink().SourceIdentified) return true;
    return !SourceAskedInThisCall() && DetectSourceProtocol(port);
}

bool SourceAskedInThisCall() {
    const std::uint64_t call = HostCall::Current();
    return call != 0 && SourceLink().AskedInCall == call;
}

bool IsSourceLine(const PortHandle& port) { return port && port.Value() == SourceHandle().Value(); }

void ForgetSourceIfEnvelopeLost() {
    if (SourceLink().EnvelopeLost) ForgetSource();
}

void ForgetSourceIfKeyMissing() {
    const SourceLinkState& link = SourceLink();
    if (link.EncryptEnabled && link.SessionKey.empty()) ForgetSource();
}

}  // namespace qkcom
