// Library-wide values live in a few structs whose member initialisers are their values at load:
//
//     struct UpgradeState { std::atomic<int> Stage = 0; };
//     inline UpgradeState& Upgrade() { return LibraryState<UpgradeState>(); }
//
// Every wait can re-enter the library, so any of them may have changed after one.
#pragma once

#include <memory>

namespace qkcom {

// Puts every such struct back to its values at load.
void RebuildLibraryState();

namespace detail {
void RememberRebuild(void (*rebuild)());
}

template <class T>
T& LibraryState() {
    static T state;
    [[maybe_unused]] static const bool remembered = [] {
        detail::RememberRebuild([] {
            std::destroy_at(&state);
            std::construct_at(&state);
        });
        return true;
    }();
    return state;
}

}  // namespace qkcom
