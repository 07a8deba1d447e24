/*
 * Builds the LookupSeams for one window. The number text is read from that window's edit, and a
 * found picture is stored in its picture box. Downloads run through runBlockingCall, and the
 * picture test uses format recognition.
 */
#include "app/WindowLookup.h"

#include "app/Desk.h"
#include "lookup/DownloadBytes.h"
#include "picture/decode/Recognition.h"
#include "platform/BlockingCall.h"
#include "platform/MessageBox.h"

namespace {

// Any kind other than Avatar maps to the group number edit.
auto& numberEdit(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.qqNumberEdit : window.groupNumberEdit;
}

auto& pictureBox(MainWindow& window, PictureKind kind) {
    return kind == PictureKind::Avatar ? window.avatarPicture : window.groupIconPicture;
}

} // namespace

LookupSeams windowLookupSeams(MainWindow& window) {
    return LookupSeams{
        .readNumberText = [&window](PictureKind kind) {
            return numberEdit(window, kind).currentText();
        },
        .showMessage = showMessageBox,
        .download = [](const std::string& address, AnswerWait wait) {
            DownloadedBody body;
            // The lambda fills body inside runBlockingCall, and body is returned only after that
            // call has returned.
            runBlockingCall([&] { body = downloadBody(address.c_str(), wait); });
            return body;
        },
        .storePicture = [&window](PictureKind kind, const ByteBlock& block) {
            pictureBox(window, kind).setPicture(block);
        },
        .isPicture = [](const ByteBlock& block) {
            // Any recognised format counts as a picture, whatever its kind.
            return recognizePictureFormat(ByteView(block)) != PictureFormat::Unrecognised;
        },
        .service = pictureServiceInUse(),
        .now = {},
    };
}
