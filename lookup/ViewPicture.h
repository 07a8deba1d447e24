#pragma once
// viewPicture: what a "查看" button does. The number typed beside the button
// becomes a request address of the picture service; the downloaded body, whatever
// it holds (the empty block included), becomes the picture of that kind. An empty
// number shows a reminder instead and requests nothing.
//
// With both services, a classic answer that is not a whole picture (nothing came, the
// body was cut short, or no decoder knows its first bytes) is followed by one request
// to the current service; its answer takes the classic one's place only when it is a
// whole picture, so the box keeps, and a save writes, the bytes that are shown. The
// current service is asked only for the number the box holds once normalised (as when
// it loses the focus): a text with no number never reaches it. Its answer is taken
// only whole: with the current service alone, a cut answer gives the empty block.
#include "bytes/ByteBlock.h"
#include "lookup/AnswerWait.h"
#include "lookup/DownloadBytes.h"
#include "lookup/PictureKind.h"
#include "lookup/PictureService.h"

#include <chrono>
#include <functional>
#include <string>

// What viewPicture reaches outside itself; texts are code page 936 bytes.
struct LookupSeams {
    std::function<std::string(PictureKind)> readNumberText;
    std::function<void(const std::string& text, const std::string& title, unsigned type)> showMessage;
    std::function<DownloadedBody(const std::string& address, AnswerWait wait)> download;
    std::function<void(PictureKind, const ByteBlock&)> storePicture;
    // Whether a box can show the bytes as a picture; asked only with both services.
    std::function<bool(const ByteBlock&)> isPicture;
    PictureService service = PictureService::Classic;
    // The time the lookup's deadlines count from; the steady clock when not given.
    std::function<std::chrono::steady_clock::time_point()> now;
};

// The message box type of the reminder: one OK button, no icon, task modal.
inline constexpr unsigned reminderBoxType = 0x2000;

// The kind's constant prefix followed by text, unchanged.
std::string buildPictureAddress(PictureKind kind, const std::string& text);

// The reminder text for an empty number box of the kind, and the reminder's title.
std::string reminderText(PictureKind kind);
std::string reminderTitle();

// The picture bytes of the kind for the typed text, from the service the seams name.
ByteBlock lookUpPicture(PictureKind kind, const std::string& text, const LookupSeams& seams);

void viewPicture(PictureKind kind, const LookupSeams& seams);
