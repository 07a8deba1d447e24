// Which thread takes each device context with GetDC and which gives it back with
// ReleaseDC, recorded through the probe's own import table while the window's group
// icon box plays animated GIFs: one whose images run out (its worker ends by itself)
// and one that loops until another picture replaces it. A context must go back on the
// thread that took it. Prints one line per fact.
#include "desk/win32/MainWindow.h"
#include "tests/fixtures/GifWriter.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct DcLog {
    std::mutex lock;
    std::map<HDC, DWORD> takenBy; // contexts out now, and the thread that took each
    int taken = 0;
    int takenOffTheWindowsThread = 0;
    int givenBackOnAnotherThread = 0;
};
DcLog dcLog;
DWORD windowThread = 0;

using GetDcCall = HDC(WINAPI*)(HWND);
using ReleaseDcCall = int(WINAPI*)(HWND, HDC);
GetDcCall realGetDc = nullptr;
ReleaseDcCall realReleaseDc = nullptr;

HDC WINAPI recordingGetDc(HWND window) {
    const HDC dc = realGetDc(window);
    if (dc) {
        const std::lock_guard guard(dcLog.lock);
        dcLog.takenBy[dc] = GetCurrentThreadId();
        ++dcLog.taken;
        if (GetCurrentThreadId() != windowThread) ++dcLog.takenOffTheWindowsThread;
    }
    return dc;
}

int WINAPI recordingReleaseDc(HWND window, HDC dc) {
    {
        const std::lock_guard guard(dcLog.lock);
        const auto found = dcLog.takenBy.find(dc); // others come from GetDCEx or GetWindowDC
        if (found != dcLog.takenBy.end()) {
            if (found->second != GetCurrentThreadId()) ++dcLog.givenBackOnAnotherThread;
            dcLog.takenBy.erase(found);
        }
    }
    return realReleaseDc(window, dc);
}

// Points this program's imports of user32's `name` at `replacement`; the real one back
// (0 when it imports no such function).
ULONG_PTR hookImport(const char* name, ULONG_PTR replacement) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), "user32.dll") != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD was = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was);
            const auto real = static_cast<ULONG_PTR>(slots->u1.Function);
            slots->u1.Function = static_cast<decltype(slots->u1.Function)>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return real;
        }
    }
    return 0;
}

template <typename Call>
Call hook(const char* name, Call replacement) {
    const ULONG_PTR real = hookImport(name, reinterpret_cast<ULONG_PTR>(replacement));
    return real ? reinterpret_cast<Call>(real) : nullptr;
}

void pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps the window's messages until `done` holds; says so when it has not within 20 s.
template <typename Done>
void pumpUntil(Done done) {
    const ULONGLONG giveUp = GetTickCount64() + 20000;
    for (;;) {
        pump();
        {
            const std::lock_guard guard(dcLog.lock);
            if (done()) return;
        }
        if (GetTickCount64() > giveUp) {
            std::printf("waited 20 s in vain\n");
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

ByteBlock twoImageGif(bool breakAfterThem) {
    GifSpec spec{8, 8, rampColours(4), 0, false, true, {}};
    for (const std::uint8_t index : {std::uint8_t{1}, std::uint8_t{2}}) {
        GifFrameSpec frame;
        frame.width = 8;
        frame.height = 8;
        frame.indices.assign(64, index);
        frame.delay = 1;
        spec.frames.push_back(frame);
    }
    ByteBlock gif = writeGif(spec);
    if (breakAfterThem) gif.back() = 0x99; // no trailer but a block we do not know: no further image
    return gif;
}

void printLog(const char* when) {
    const std::lock_guard guard(dcLog.lock);
    std::printf("%s: worker took a context %s, given back on another thread %d, out %d\n", when,
                dcLog.takenOffTheWindowsThread > 0 ? "yes" : "no", dcLog.givenBackOnAnotherThread,
                static_cast<int>(dcLog.takenBy.size()));
    dcLog.takenOffTheWindowsThread = 0;
}

} // namespace

int main() {
    windowThread = GetCurrentThreadId();
    realGetDc = hook("GetDC", &recordingGetDc);
    realReleaseDc = hook("ReleaseDC", &recordingReleaseDc);
    if (!realGetDc || !realReleaseDc) {
        std::printf("GetDC and ReleaseDC not imported from user32.dll\n");
        return 1;
    }
    MainWindow w;
    if (!w.createNativeWindow()) return 1;
    w.show();
    pump();

    // Images that run out: the worker ends by itself, its context given back first.
    w.groupIconPicture.setPicture(twoImageGif(true));
    InvalidateRect(w.groupIconPicture.handle(), nullptr, FALSE);
    pumpUntil([] { return dcLog.takenOffTheWindowsThread > 0 && dcLog.takenBy.empty(); });
    printLog("ended by itself");

    // A looping animation, replaced while its worker runs.
    w.groupIconPicture.setPicture(twoImageGif(false));
    InvalidateRect(w.groupIconPicture.handle(), nullptr, FALSE);
    pumpUntil([] { return dcLog.takenOffTheWindowsThread > 0; });
    w.groupIconPicture.setPicture({});
    printLog("replaced");

    // A looping animation when the window goes.
    w.groupIconPicture.setPicture(twoImageGif(false));
    InvalidateRect(w.groupIconPicture.handle(), nullptr, FALSE);
    pumpUntil([] { return dcLog.takenOffTheWindowsThread > 0; });
    DestroyWindow(w.handle());
    pump();
    printLog("window gone");
    return 0;
}
