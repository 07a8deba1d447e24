#pragma once
// savePicture: what a save button does. The kind's save dialog asks for a name; on OK
// the bytes the kind's picture box holds are written to that file exactly as held
// (the empty block too, making a file of 0 bytes). A cancelled dialog ends it with
// nothing read or written; a failed write is not reported, nor is a save that finds too
// little memory left to read or write the bytes (the program goes on).
#include "bytes/ByteBlock.h"
#include "lookup/PictureKind.h"
#include "save/ShowSaveDialog.h"

#include <functional>
#include <string>

// What savePicture reaches outside itself; paths are code page 936 bytes.
struct SaveSeams {
    std::function<SaveDialogSettings&(PictureKind)> dialogSettings;
    SaveFileDialog showDialog;
    std::function<ByteBlock(PictureKind)> getPicture;
    std::function<bool(const std::string& path, const ByteBlock& block)> writeFile;
};

void savePicture(PictureKind kind, const SaveSeams& seams);
