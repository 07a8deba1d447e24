#pragma once
// NumberEdit: the platform's one-line edit box, taking integers. Typing takes only the
// minus sign and digits (pasting is not filtered); when the box loses the focus its text
// is normalised with normalizeIntegerText. The text line is centred in the box's height;
// the strips above and below it belong to the frame and are painted white.
#include <windows.h>

#include <string>

class NumberEdit {
public:
    NumberEdit() = default;
    ~NumberEdit();
    NumberEdit(const NumberEdit&) = delete;
    NumberEdit& operator=(const NumberEdit&) = delete;

    // Creates the box, hidden, with a tab stop. False when it is refused.
    bool create(HWND parent, const RECT& place);
    HWND handle() const { return window; }

    // The whole current text, as code page 936 bytes (a character the code page cannot
    // hold, which only pasting brings in, ends the text there).
    std::string currentText() const;
    void setText(const std::string& textCp936);

    // Replaces the text by its normalised form, unless that is the text already.
    void normalize();

private:
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void centreTextLine(NCCALCSIZE_PARAMS& sizes) const;
    void paintFrameStrips() const;

    HWND window = nullptr;
};
