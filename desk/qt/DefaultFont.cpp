/*
 * Asks fontconfig which font it would choose for Simplified Chinese text and makes that family the
 * application's font. bestMatchFor builds the request and runs it through substitution and
 * matching, chineseFontFamily reads the family out of the match, and startChineseFontLookup runs
 * that lookup on a thread of its own.
 */
#include "desk/qt/DefaultFont.h"

#include <QApplication>
#include <QFont>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {
// Lets unique_ptr free a pattern through fontconfig's destroy call, so each early return in
// bestMatchFor releases whatever it made.
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// The same steps a text renderer takes: the request, the configuration's substitutions,
// the defaults, then the best match among the installed fonts.
Pattern bestMatchFor(const char* language) {
    Pattern request(FcPatternCreate());
    if (!request ||
        !FcPatternAddString(request.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language)))
        return nullptr;
    if (!FcConfigSubstitute(nullptr, request.get(), FcMatchPattern))
        return nullptr;
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, request.get(), &result));
    return result == FcResultMatch ? std::move(match) : nullptr;
}
} // namespace

QString chineseFontFamily() {
    const Pattern match = bestMatchFor("zh-cn");
    FcChar8* family = nullptr;
    // The family string lives inside the match pattern, so it is copied into a QString before
    // match is destroyed at the return.
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
        !family)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

std::future<QString> startChineseFontLookup() {
    return std::async(std::launch::async, chineseFontFamily);
}

void useApplicationFontFamily(const QString& family) {
    QFont font = QApplication::font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}
