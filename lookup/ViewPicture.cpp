#include "lookup/ViewPicture.h"

namespace {

constexpr const char* avatarPrefix =
    "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=";
constexpr const char* groupIconPrefix =
    "http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=271828182&uin=";

// 请输入QQ号码！ in code page 936
constexpr const char* avatarReminder = "\xC7\xEB\xCA\xE4\xC8\xEBQQ\xBA\xC5\xC2\xEB\xA3\xA1";
// 请输入QQ群号码！ in code page 936
constexpr const char* groupIconReminder = "\xC7\xEB\xCA\xE4\xC8\xEBQQ\xC8\xBA\xBA\xC5\xC2\xEB\xA3\xA1";
// 提醒 in code page 936
constexpr const char* reminderTitleText = "\xCC\xE1\xD0\xD1";

}  // namespace

std::string buildPictureAddress(PictureKind kind, const std::string& text) {
    return (kind == PictureKind::Avatar ? avatarPrefix : groupIconPrefix) + text;
}

std::string reminderText(PictureKind kind) {
    return kind == PictureKind::Avatar ? avatarReminder : groupIconReminder;
}

std::string reminderTitle() { return reminderTitleText; }

ByteBlock lookUpPicture(PictureKind kind, const std::string& text, const LookupSeams& seams) {
    switch (seams.service) {
    case PictureService::Classic:
        return seams.download(buildPictureAddress(kind, text), AnswerWait{});
    case PictureService::Current:
        return seams.download(currentServiceAddress(kind, text), AnswerWait{});
    case PictureService::Both:
        break;
    }
    ByteBlock classic = seams.download(buildPictureAddress(kind, text), handOverWait);
    if (seams.isPicture && seams.isPicture(classic))
        return classic;
    ByteBlock current = seams.download(currentServiceAddress(kind, text), AnswerWait{});
    if (seams.isPicture && seams.isPicture(current))
        return current;
    return classic;
}

void viewPicture(PictureKind kind, const LookupSeams& seams) {
    const std::string text = seams.readNumberText(kind);
    if (text.empty()) {
        seams.showMessage(reminderText(kind), reminderTitle(), reminderBoxType);
        return;
    }
    seams.storePicture(kind, lookUpPicture(kind, text, seams));
}
