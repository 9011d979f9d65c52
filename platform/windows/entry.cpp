// What Windows itself calls: the load and unload notification, and the entry points of a COM server. Setup
// programs register the library, so it answers as a server that has no classes.
#include <windows.h>

#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* process_is_ending);

BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, void* process_is_ending) {
    if (reason == DLL_PROCESS_ATTACH) qkcom::LibraryEntry(qkcom::Reason::Attach);
    // When the process ends, its other threads are already dead, perhaps with a lock in their hands, and the
    // system closes the ports.
    if (reason == DLL_PROCESS_DETACH && !process_is_ending) qkcom::LibraryEntry(qkcom::Reason::Detach);
    return TRUE;
}

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    DllGetClassObject(const GUID& class_id, const GUID& interface_id, void** object);
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow();
__declspec(dllexport) HRESULT WINAPI DllRegisterServer();
__declspec(dllexport) HRESULT WINAPI DllUnregisterServer();

HRESULT WINAPI DllGetClassObject(const GUID& /*class_id*/, const GUID& /*interface_id*/, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllCanUnloadNow() { return S_OK; }
HRESULT WINAPI DllRegisterServer() { return S_OK; }
HRESULT WINAPI DllUnregisterServer() { return S_OK; }

}  // extern "C"
