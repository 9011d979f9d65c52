/* A host of the shipped DLL, as plain as a bench program: LoadLibrary, GetProcAddress and a window timer.
 * It expects a source on COM3 and error units on COM5.
 *
 *     host.exe QKCOM.dll talk|reload|exit
 */
#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "qkcom.h"

/* Unlike assert, the condition is evaluated in every build, so calls with side effects may stand
   inside it. The first failure ends the process with code 1, and nothing after it runs. */
#define CHECK(condition)                                                   \
    do {                                                                   \
        if (!(condition)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            exit(1);                                                       \
        }                                                                  \
    } while (0)

/* The export of that name in the loaded library, with the type that its header gives it. */
#define DLL(name) ((__typeof__(&name))Export(#name))

enum { kSourceCom = 3 };

static const char* library_file;
static HMODULE library;
static char text[4096];
/* The exports take the address of a char pointer, which an array cannot supply, hence this
   variable beside the buffer. */
static char* text_pointer = text;

/* Looks the name up in the library loaded at this moment, and DLL() does so on every use, so no
   address outlives a FreeLibrary. The result must be cast back to the function's real type before
   it is called. */
static void (*Export(const char* name))(void) {
    FARPROC address = GetProcAddress(library, name);
    CHECK(address != NULL);
    return (void (*)(void))address;
}

/* Windows counts loads, so each Load needs exactly one FreeLibrary before the module can leave the
   process. */
static void Load(void) {
    library = LoadLibraryA(library_file);
    CHECK(library != NULL);
}

static int timer_calls;

static void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR timer, DWORD now) {
    (void)message;
    (void)now;
    /* A window timer repeats until it is killed. Killed after the nested read, it could fire again
       during that read's own wait and nest once more. */
    KillTimer(window, timer);
    CHECK(DLL(Read_Reg)(&text_pointer, DLL(GetComHandle)(), 0xB1, 0, 1));
    ++timer_calls;
}

/* Nothing here pumps messages, so a count of 1 after the outer read means that the library
   dispatched the timer inside its wait. The outer read has its own buffer, which keeps the nested
   answer in text intact. */
static void CallsFromATimerWhileWaiting(void) {
    char unanswered[8];
    char* pointer = unanswered;
    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    CHECK(window != NULL && SetTimer(window, 1, 300, OnTimer));
    CHECK(!DLL(Read_Reg)(&pointer, DLL(GetComHandle)(), 0x77, 0, 1));
    CHECK(timer_calls == 1 && strcmp(text, "060C") == 0);
}

static void IsAServerWithoutClasses(void) {
    typedef HRESULT(WINAPI * Query)(void);
    typedef HRESULT(WINAPI * GetClassObject)(const GUID*, const GUID*, void**);
    const GUID any = {0};
    /* Starts as a non-null value, so the later check shows that the export itself cleared it. */
    void* object = &object;
    CHECK(((GetClassObject)Export("DllGetClassObject"))(&any, &any, &object) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(object == NULL);
    CHECK(((Query)Export("DllCanUnloadNow"))() == S_OK);
    CHECK(((Query)Export("DllRegisterServer"))() == S_OK);
    CHECK(((Query)Export("DllUnregisterServer"))() == S_OK);
}

static void DescribesItself(void) {
    static char resource[4096];
    char* description = NULL;
    UINT size = 0;
    CHECK(DLL(GetDllVersion)(&text_pointer) && strcmp(text, "3.1.0.45") == 0);
    CHECK(GetFileVersionInfoA(library_file, 0, sizeof resource, resource));
    /* VerQueryValueA hands back a pointer into resource, not a copy, so the buffer must outlive
       description. */
    CHECK(
        VerQueryValueA(resource, "\\StringFileInfo\\040904B0\\FileDescription", (void**)&description, &size));
    CHECK(strcmp(description, "source ctl") == 0);
}

/* Delphi hosts trap on floating-point faults; here any inexact result would. */
static void LeavesTheHostsTrapsAlone(void) {
    __typeof__(&ClockErrToFreqency) convert = DLL(ClockErrToFreqency);
    const unsigned before = _controlfp(0, 0);
    unsigned trapping;
    /* Inexact flags left from earlier arithmetic could trap as soon as the exception is unmasked,
       so they are cleared first. A zero bit in the control word means that the exception traps. */
    _clearfp();
    trapping = _controlfp(0, _EM_INEXACT);
    convert(8.64);
    /* The same control word as before the call shows that the library gave the host's trap setting
       back. */
    CHECK(_controlfp(0, 0) == trapping);
    _controlfp(before, _MCW_EM);
}

static void Talk(void) {
    /* Filled beforehand, so that an empty string afterwards can only be the library's writing. */
    char other[8] = "full";
    char* other_pointer = other;
    Load();
    DescribesItself();
    IsAServerWithoutClasses();
    LeavesTheHostsTrapsAlone();
    CHECK(DLL(DetectDeviceInfo)(&text_pointer, &other_pointer) && other[0] == '\0');
    CHECK(strstr(text, "port,portno=3,porttype=0;") && strstr(text, "port,portno=5,porttype=2;"));
    CHECK(DLL(Set_HMC_CT1)(1234, kSourceCom));
    CallsFromATimerWhileWaiting();
    CHECK(FreeLibrary(library));
}

/* Probes the 4999 multiples of 4 from 4 to 19996 and counts those that Windows accepts as open
   handles. Higher values are not seen. */
static int CountHandles(void) {
    int count = 0;
    DWORD flags;
    for (UINT_PTR handle = 4; handle < 20000; handle += 4)
        count += GetHandleInformation((HANDLE)handle, &flags);
    return count;
}

/* Serves as a gauge: slots that the library failed to free would push this index up round by
   round. */
static DWORD FirstFreeThreadLocalSlot(void) {
    const DWORD slot = TlsAlloc();
    TlsFree(slot);
    return slot;
}

static void LogAndOpenAPort(void) {
    int32_t number;
    DLL(SetDebugMode)(2);
    DLL(SetCommPortDelay)(0, 0);
    CHECK(DLL(EnterEncryptMode)(0, kSourceCom));
    CHECK(!DLL(GetSourceComInfo)(&number, NULL, &text_pointer)); /* an exception inside the library */
}

static void Reload(void) {
    int handles_once_warm = 0;
    DWORD free_slot_once_warm = 0;
    for (int round = 1; round <= 200; ++round) {
        Load();
        LogAndOpenAPort();
        CHECK(FreeLibrary(library));
        CHECK(GetModuleHandleA("QKCOM.dll") == NULL);
        /* Ten rounds let one-time allocations settle before the baseline is taken. After that, 190
           more rounds may not add a handle or a slot. */
        if (round == 10) {
            handles_once_warm = CountHandles();
            free_slot_once_warm = FirstFreeThreadLocalSlot();
        }
    }
    printf("handles after 10 rounds: %d, after 200: %d\n", handles_once_warm, CountHandles());
    CHECK(CountHandles() <= handles_once_warm);
    CHECK(FirstFreeThreadLocalSlot() <= free_slot_once_warm);
}

/* The unload meets the log thread in every stage of its start. */
static void ReloadAtOnce(void) {
    for (int round = 0; round < 600; ++round) {
        Load();
        DLL(SetDebugMode)(1);
        DLL(SetTerminalVersion)(round);
        /* Sleeps of 0, 1 and 2 ms take turns, 200 rounds each, so that the unload falls at
           different moments. */
        Sleep(round % 3);
        CHECK(FreeLibrary(library));
    }
}

/* Returns with the library still loaded right after 5000 logged calls, so process exit has to end
   it, not FreeLibrary. */
static void ExitWithoutUnloading(void) {
    Load();
    LogAndOpenAPort();
    for (int line = 0; line < 5000; ++line) DLL(SetTerminalVersion)(line);
}

int main(int argc, char** argv) {
    CHECK(argc == 3);
    library_file = argv[1];
    if (strcmp(argv[2], "talk") == 0) {
        Talk();
    } else if (strcmp(argv[2], "reload") == 0) {
        Reload();
        ReloadAtOnce();
    } else {
        /* An unknown mode fails here instead of passing as a run that tested nothing. */
        CHECK(strcmp(argv[2], "exit") == 0);
        ExitWithoutUnloading();
    }
    return 0;
}
