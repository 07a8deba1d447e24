#include "save/SavePicture.h"

#include <new>

void savePicture(PictureKind kind, const SaveSeams& seams) {
    SaveDialogSettings& settings = seams.dialogSettings(kind);
    if (!showSaveDialog(settings, seams.showDialog))
        return;
    const std::string path = settings.fileName;
    try {
        const ByteBlock picture = seams.getPicture(kind);
        seams.writeFile(path, picture);
    } catch (const std::bad_alloc&) {
        // Too little memory left to take the bytes or write them: a failed write, not
        // reported; the file is as the write left it (see writeBytesToFile).
    }
}
