#pragma once
// writePictureFile: a picture's bytes written with the desk's own file functions to the
// file at a code page 936 path. False when the path names no file the file system can
// take, or the write failed.
#include "bytes/ByteBlock.h"

#include <string>

bool writePictureFile(const std::string& pathCp936, const ByteBlock& block);
