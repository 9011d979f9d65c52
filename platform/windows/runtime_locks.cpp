// The few POSIX thread functions that MinGW's C++ runtime is built on, mapped straight to Windows.
//
// MinGW's own implementation is not made for unloading: every load costs the host two handles for each thread
// that used the library and one of its 1088 thread-local slots, and when those run out it aborts the process.
// These hold no handle and give their slot back. Code that needs more of POSIX threads than this
// (std::thread, say) pulls that implementation in again, and the linker reports the clash. Mutexes are not
// recursive.
#include <pthread.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

namespace {

// Both sides keep a lock in one word; only their static initialisers differ: small negative numbers, and 0.
template <class Native, class Posix>
Native* AsNative(Posix* word) {
    static_assert(sizeof(Native) == sizeof(Posix));
    std::atomic_ref shared{*word};
    if (Posix value = shared; value < 0 && value >= -3) shared.compare_exchange_strong(value, 0);
    return reinterpret_cast<Native*>(word);
}

// The runtime asks for one slot, in which it keeps all thread-local data.
struct ThreadLocalSlot {
    DWORD index = TLS_OUT_OF_INDEXES;

    ~ThreadLocalSlot() {
        if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
    }
};
constinit ThreadLocalSlot slot;

}  // namespace

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* /*attributes*/) {
    InitializeSRWLock(reinterpret_cast<SRWLOCK*>(mutex));
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* /*mutex*/) { return 0; }

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    AcquireSRWLockExclusive(AsNative<SRWLOCK>(mutex));
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
    ReleaseSRWLockExclusive(AsNative<SRWLOCK>(mutex));
    return 0;
}

int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    SleepConditionVariableSRW(AsNative<CONDITION_VARIABLE>(condition), AsNative<SRWLOCK>(mutex), INFINITE, 0);
    return 0;
}

int pthread_cond_broadcast(pthread_cond_t* condition) {
    WakeAllConditionVariable(AsNative<CONDITION_VARIABLE>(condition));
    return 0;
}

int pthread_once(pthread_once_t* once, void (*initialise)()) {
    constexpr pthread_once_t kRunning = 1, kDone = 2;
    std::atomic_ref state{*once};
    if (pthread_once_t fresh = PTHREAD_ONCE_INIT; state.compare_exchange_strong(fresh, kRunning)) {
        initialise();
        state = kDone;
    }
    while (state != kDone) SwitchToThread();
    return 0;
}

// Without the destructor, a thread that has thrown leaves a few bytes behind when it ends.
int pthread_key_create(pthread_key_t* key, void (* /*destructor*/)(void*)) {
    *key = slot.index = TlsAlloc();
    return slot.index == TLS_OUT_OF_INDEXES ? EAGAIN : 0;
}

void* pthread_getspecific(pthread_key_t key) { return TlsGetValue(key); }

int pthread_setspecific(pthread_key_t key, const void* value) {
    return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}
