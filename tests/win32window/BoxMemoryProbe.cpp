// The window's avatar box given each format's largest picture while any allocation of
// 64 MiB or more fails (this program's own operator new, standing in for a process
// with no room left for the pixels): the box keeps the bytes, shows its background,
// paints, and shows the next picture it is given. Then the same pictures with the
// allocations let through: each is shown. Prints one line per picture and case.
#include "desk/win32/MainWindow.h"
#include "tests/fixtures/LargestPictures.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> largeAllocationsFail{false};
constexpr std::size_t large = std::size_t{64} << 20;

void* allocate(std::size_t size) {
    if (largeAllocationsFail && size >= large) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

void pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The colour at the centre of the box's client area, as painted now.
COLORREF centre(PictureBox& box) {
    RedrawWindow(box.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(box.handle(), &client);
    const HDC dc = GetDC(box.handle());
    const COLORREF colour = GetPixel(dc, client.right / 2, client.bottom / 2);
    ReleaseDC(box.handle(), dc);
    return colour;
}

ByteBlock smallRedBmp() {
    ByteBlock bmp{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    bmp.resize(54, 0);
    for (int i = 0; i < 2; ++i) bmp.insert(bmp.end(), {0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
    return bmp;
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

} // namespace

int main() {
    const std::vector<LargestPicture> pictures = largestPictures();
    MainWindow w;
    if (!w.createNativeWindow()) return 1;
    w.show();
    pump();
    PictureBox& box = w.avatarPicture;
    const COLORREF white = RGB(255, 255, 255);
    for (const LargestPicture& p : pictures) {
        if (p.pixelBytes < large) continue; // its pixels are let through
        largeAllocationsFail = true;
        box.setPicture(p.bytes);
        const bool kept = box.getPicture() == p.bytes && box.pictureFormat() == p.format;
        const bool background = !box.showsPicture() && centre(box) == white;
        largeAllocationsFail = false;
        box.setPicture(smallRedBmp());
        const bool next = centre(box) == RGB(255, 0, 0);
        std::printf("no room %s: bytes kept %s, background %s, next shown %s\n", p.name.c_str(), yesNo(kept),
                    yesNo(background), yesNo(next));
    }
    for (const LargestPicture& p : pictures) {
        box.setPicture(p.bytes);
        bool shown = box.showsPicture();
        // An animation's worker paints its first frame itself after the first paint.
        for (int i = 0; shown && i < 2000 && centre(box) == white; ++i) {
            pump();
            Sleep(5);
        }
        shown = shown && centre(box) != white;
        std::printf("room %s: shown %s\n", p.name.c_str(), yesNo(shown));
        box.setPicture({});
    }
    fflush(stdout);
    DestroyWindow(w.handle());
    pump();
    return 0;
}
