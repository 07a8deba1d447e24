#include "app/WindowSave.h"

#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "platform/SaveFileDialog.h"
#include "save/WriteBytesToFile.h"
#include "ui/MainWindow.h"

namespace {

SaveDialogSettings& dialogSettings(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarSaveDialog : window.groupIconSaveDialog;
}

PictureBox& pictureBox(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarPicture : window.groupIconPicture;
}

} // namespace

bool writePictureFile(const std::string& pathCp936, const ByteBlock& block) {
    const std::optional<std::string> path = fileSystemName(pathCp936);
    if (!path)
        return false;
    PosixFiles files;
    return writeBytesToFile(*path, {ByteView(block)}, files);
}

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
