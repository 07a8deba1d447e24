#include "app/WindowLookup.h"

#include "lookup/DownloadBytes.h"
#include "platform/Cp936.h"
#include "platform/MessageBox.h"
#include "ui/MainWindow.h"

namespace {

NumberEdit& numberEdit(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.qqNumberEdit : window.groupNumberEdit;
}

PictureBox& pictureBox(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarPicture : window.groupIconPicture;
}

} // namespace

LookupSeams windowLookupSeams(MainWindow& window) {
    return LookupSeams{
        .readNumberText = [&window](PictureKind kind) {
            return toCp936(numberEdit(window, kind).text());
        },
        .showMessage = showMessageBox,
        .download = [](const std::string& address) { return downloadBytes(address.c_str()); },
        .storePicture = [&window](PictureKind kind, const ByteBlock& block) {
            pictureBox(window, kind).setPicture(block);
        },
    };
}
