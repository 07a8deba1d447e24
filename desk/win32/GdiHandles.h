#pragma once
// Small owners of GDI and USER handles: each gives its handle back on destruction.
#include <windows.h>

#include <memory>
#include <type_traits>

struct GdiObjectRelease {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
// A brush, bitmap, font or pen of the program's own (never a stock object).
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectRelease>;

struct IconRelease {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconRelease>;

// A memory device context compatible with another one.
struct MemoryDcRelease {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcRelease>;

// BeginPaint on construction, EndPaint on destruction.
class PaintScope {
public:
    explicit PaintScope(HWND painted) : window(painted) { dc = BeginPaint(painted, &paint); }
    ~PaintScope() { EndPaint(window, &paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC deviceContext() const { return dc; }
    const RECT& area() const { return paint.rcPaint; }

private:
    HWND window;
    PAINTSTRUCT paint{};
    HDC dc = nullptr;
};

// Selects an object into a device context and puts the old one back on destruction.
class SelectScope {
public:
    SelectScope(HDC into, HGDIOBJ object) : dc(into), old(SelectObject(into, object)) {}
    ~SelectScope() { SelectObject(dc, old); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc;
    HGDIOBJ old;
};
