#pragma once
// viewPicture: what a "查看" button does. The number typed beside the button
// becomes a request address of the picture service; the downloaded body, whatever
// it holds (the empty block included), becomes the picture of that kind. An empty
// number shows a reminder instead and requests nothing.
#include "lookup/PictureKind.h"
#include "bytes/ByteBlock.h"

#include <functional>
#include <string>

// What viewPicture reaches outside itself; texts are code page 936 bytes.
struct LookupSeams {
    std::function<std::string(PictureKind)> readNumberText;
    std::function<void(const std::string& text, const std::string& title, unsigned type)> showMessage;
    std::function<ByteBlock(const std::string& address)> download;
    std::function<void(PictureKind, const ByteBlock&)> storePicture;
};

// The message box type of the reminder: one OK button, no icon, task modal.
inline constexpr unsigned reminderBoxType = 0x2000;

// The kind's constant prefix followed by text, unchanged.
std::string buildPictureAddress(PictureKind kind, const std::string& text);

// The reminder text for an empty number box of the kind, and the reminder's title.
std::string reminderText(PictureKind kind);
std::string reminderTitle();

void viewPicture(PictureKind kind, const LookupSeams& seams);
