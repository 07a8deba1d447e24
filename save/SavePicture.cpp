#include "save/SavePicture.h"

void savePicture(PictureKind kind, const SaveSeams& seams) {
    SaveDialogSettings& settings = seams.dialogSettings(kind);
    if (!showSaveDialog(settings, seams.showDialog))
        return;
    const ByteBlock picture = seams.getPicture(kind);
    const std::string path = settings.fileName;
    seams.writeFile(path, picture);
}
