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

// Makes the family the application's font, keeping the default size. Does nothing
// for an empty family. Needs the QApplication.
void useApplicationFontFamily(const QString& family);
