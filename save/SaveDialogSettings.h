#pragma once
// SaveDialogSettings: what one of the window's two save-file dialogs holds. It shows
// nothing itself; showSaveDialog reads it and keeps the confirmed path in fileName,
// the one field that changes while the program runs. Texts are code page 936 bytes.
#include "lookup/PictureKind.h"

#include <string>

namespace saveTexts {
inline constexpr char avatarFileName[] = "QQ\xCD\xB7\xCF\xF1";          // QQ头像
inline constexpr char groupIconFileName[] = "\xC8\xBA\xCD\xBC\xB1\xEA"; // 群图标
inline constexpr char bmpFilter[] =
    "BMP\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE(*.bmp)"; // BMP图像文件(*.bmp)
inline constexpr char bmpExtension[] = "bmp";
} // namespace saveTexts

struct SaveDialogSettings {
    std::string title;
    std::string fileName;
    std::string filter = saveTexts::bmpFilter;
    int filterIndex = 0;
    std::string initialDirectory;
    std::string defaultExtension = saveTexts::bmpExtension;
    bool createPrompt = false;
    bool fileMustExist = true;
    bool overwritePrompt = true;
    bool pathMustExist = true;
    bool noChangeDirectory = false;
};

// The settings the kind's dialog starts with: the kind's file name, the rest as above.
inline SaveDialogSettings startSaveDialogSettings(PictureKind kind) {
    SaveDialogSettings settings;
    settings.fileName =
        kind == PictureKind::Avatar ? saveTexts::avatarFileName : saveTexts::groupIconFileName;
    return settings;
}
