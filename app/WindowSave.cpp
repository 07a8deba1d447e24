/*
 * Builds the SaveSeams for one window, choosing that window's dialog settings and picture box by
 * kind.
 */
#include "app/WindowSave.h"
#include "platform/WritePictureFile.h"

#include "app/Desk.h"

namespace {

SaveDialogSettings& dialogSettings(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarSaveDialog : window.groupIconSaveDialog;
}

auto& pictureBox(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarPicture : window.groupIconPicture;
}

} // namespace

SaveSeams windowSaveSeams(MainWindow& window) {
    return SaveSeams{
        .dialogSettings = [&window](PictureKind kind) -> SaveDialogSettings& {
            return dialogSettings(window, kind);
        },
        .showDialog =
            [&window](SaveFileRequest& request) { return getSaveFileName(request, &window); },
        .getPicture = [&window](PictureKind kind) { return pictureBox(window, kind).getPicture(); },
        .writeFile = writePictureFile,
    };
}
