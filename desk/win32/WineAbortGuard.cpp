/*
 * Under Wine, installs a SIGABRT handler through ucrtbase's own signal function; the handler ends
 * any aborting thread other than the one that installed it. call_once limits this to one attempt.
 * Without Wine, ucrtbase or its signal export, nothing is changed.
 */
#include "desk/win32/WineAbortGuard.h"

#include <windows.h>

#include <csignal>
#include <mutex>

namespace internet {

namespace {

using Handler = void(__cdecl*)(int);
using SignalCall = Handler(__cdecl*)(int, Handler);

SignalCall runtimeSignal = nullptr;
DWORD guardedThread = 0;

void __cdecl endAbortingThread(int signal) {
    // The runtime resets the handler before calling it.
    runtimeSignal(signal, &endAbortingThread);
    // On the installing thread the handler returns, and the runtime's abort then goes on to end
    // the process.
    if (GetCurrentThreadId() != guardedThread)
        ExitThread(3);
}

bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine is recognised by ntdll exporting wine_get_version.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

void guardAgainstWineAborts() {
    static std::once_flag once;
    std::call_once(once, [] {
        const HMODULE runtime = GetModuleHandleW(L"ucrtbase.dll");
        if (!underWine() || runtime == nullptr)
            return;
        runtimeSignal = reinterpret_cast<SignalCall>(reinterpret_cast<void*>(GetProcAddress(runtime, "signal")));
        if (runtimeSignal == nullptr)
            return;
        guardedThread = GetCurrentThreadId();
        runtimeSignal(SIGABRT, &endAbortingThread);
    });
}

}  // namespace internet
