#pragma once
// The window's texts are Chinese. Left to itself, Qt starts from a Latin font and then
// searches fontconfig's fallbacks glyph by glyph; starting from fontconfig's own choice
// for Simplified Chinese text draws every caption from one font and skips that search.
#include <QString>

#include <future>

// The family fontconfig picks for Simplified Chinese text; empty when it picks none.
QString chineseFontFamily();

// Looks the family up on a thread of its own, so that fontconfig reads its configuration
// and caches while the rest of start-up goes on.
std::future<QString> startChineseFontLookup();

// Makes the family the application's font, keeping the default size (an empty family
// keeps the default one), and draws it unhinted. FreeType's light auto-hinter, which
// fontconfig asks for, walks every glyph of a CJK font before the first caption is drawn
// (tens of thousands of them); unhinted outlines cost nothing up front and stay sharp at
// the captions' sizes. Needs the QApplication.
void useApplicationFontFamily(const QString& family);
