/*
 * Subclasses the platform's edit box so that typing takes only control codes, the minus sign and
 * digits, and so that the text is normalised when the box loses the focus. create installs
 * subclassProc with the object's own pointer, and every message then reaches handleMessage. The
 * non-client messages cut the client area to one centred text line and fill the strips around it
 * white. The window holds UTF-16 text, while callers get and give code page 936 bytes.
 */
#include "desk/win32/NumberEdit.h"

#include "desk/win32/GdiHandles.h"
#include "desk/win32/Cp936.h"
#include "lookup/NormalizeIntegerText.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr UINT_PTR subclassId = 1;

// Codes below 32 pass so that Backspace and control-key editing still reach the edit box.
bool isTypedCharacterAccepted(WPARAM c) { return c < 32 || c == L'-' || (c >= L'0' && c <= L'9'); }

std::wstring windowText(HWND window) {
    // The buffer is one longer than the length for the terminating null, then cut to the count
    // actually copied (zero on failure).
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

// The box's current font is selected only inside the inner block, so it is put back before the
// context is released.
int lineHeight(HWND window) {
    const HDC dc = GetDC(window);
    TEXTMETRICW metrics{};
    {
        SelectScope selected(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
    }
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

} // namespace

NumberEdit::~NumberEdit() {
    if (!window) return;
    RemoveWindowSubclass(window, &NumberEdit::subclassProc, subclassId);
    DestroyWindow(window);
}

bool NumberEdit::create(HWND parent, const RECT& place) {
    window = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                             WS_CHILD | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, place.left,
                             place.top, place.right - place.left, place.bottom - place.top,
                             parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return false;
    SetWindowSubclass(window, &NumberEdit::subclassProc, subclassId,
                      reinterpret_cast<DWORD_PTR>(this));
    return true;
}

std::string NumberEdit::currentText() const {
    const std::wstring text = windowText(window);
    // When the third of five characters cannot be converted, the loop tries the first four, three,
    // then two characters and returns those two.
    if (std::optional<std::string> bytes = cp936FromWide(text)) return *bytes;
    // Keep what the code page can hold, up to the first character it cannot.
    for (std::size_t length = text.size(); length > 0; --length)
        if (std::optional<std::string> bytes = cp936FromWide(std::wstring_view(text).substr(0, length - 1)))
            return *bytes;
    return {};
}

void NumberEdit::setText(const std::string& textCp936) {
    SetWindowTextW(window, wideFromCp936(textCp936).c_str());
}

// The caret goes where the selection began (limited to the new length) and is scrolled
// into view.
void NumberEdit::normalize() {
    const std::string current = currentText();
    const std::string normalized = normalizeIntegerText(current);
    // The second test catches unconvertible text, which currentText cut short, so equal strings
    // still require a rewrite.
    if (normalized == current && cp936FromWide(windowText(window))) return;
    DWORD selectionStart = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), 0);
    setText(normalized);
    // A selection beginning at 7 with normalised text "42" puts the caret at 2.
    const auto caret = static_cast<WPARAM>(std::min<std::size_t>(selectionStart, normalized.size()));
    SendMessageW(window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SendMessageW(window, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK NumberEdit::subclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) {
    // self is the pointer create passed to SetWindowSubclass.
    return reinterpret_cast<NumberEdit*>(self)->handleMessage(message, wParam, lParam);
}

LRESULT NumberEdit::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Returning without DefSubclassProc keeps the character from the edit box entirely.
        if (!isTypedCharacterAccepted(wParam)) return 0; // dropped without a sound
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        normalize();
        return result;
    }
    case WM_NCCALCSIZE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // The default handling has already set the rectangle; this only narrows it.
        centreTextLine(*reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        return result;
    }
    case WM_NCPAINT:
        // The fill runs first, and the default painting then draws the border over it.
        paintFrameStrips();
        break;
    case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // SWP_FRAMECHANGED sends a fresh WM_NCCALCSIZE, so the line is recentred for the new
        // font's height.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return result;
    }
    case WM_NCDESTROY: {
        // Clearing window afterwards keeps the destructor from removing the subclass or destroying
        // the window a second time.
        RemoveWindowSubclass(window, &NumberEdit::subclassProc, subclassId);
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        window = nullptr;
        return result;
    }
    default: break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The client area left inside the sunken border is cut to one text line, centred: its
// top moves down by half the height left over, fraction dropped. (Both forms of the
// message carry the new client rectangle first.)
void NumberEdit::centreTextLine(NCCALCSIZE_PARAMS& sizes) const {
    RECT& client = sizes.rgrc[0];
    const int line = lineHeight(window);
    const int height = client.bottom - client.top;
    // With a height of 20 and a line of 13, the top moves down 3 and the client is 13 high; a line
    // that fills the height is left alone.
    if (line <= 0 || line >= height) return;
    client.top += (height - line) / 2;
    client.bottom = client.top + line;
}

// Fills the frame inside the border white before the platform draws the border over it.
void NumberEdit::paintFrameStrips() const {
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Both rectangles become relative to the outer top-left corner, which is the origin of
    // GetWindowDC's context.
    OffsetRect(&client, -outer.left, -outer.top);
    OffsetRect(&outer, -outer.left, -outer.top);
    const HDC dc = GetWindowDC(window);
    // Excluding the client keeps the fill off the text.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    FillRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
}
