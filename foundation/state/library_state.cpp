#include "foundation/state/library_state.h"

#include <mutex>
#include <vector>

namespace qkcom {
namespace {

struct Rebuilds {
    std::mutex lock;
    std::vector<void (*)()> all;
};

Rebuilds& KnownRebuilds() {
    static Rebuilds rebuilds;
    return rebuilds;
}

}  // namespace

void detail::RememberRebuild(void (*rebuild)()) {
    const std::scoped_lock lock{KnownRebuilds().lock};
    KnownRebuilds().all.push_back(rebuild);
}

void RebuildLibraryState() {
    for (const auto rebuild : KnownRebuilds().all) rebuild();
}

}  // namespace qkcom
