/*
 * Turns a typed number into a picture. viewPicture reads the text, shows a reminder when it is
 * empty, and otherwise stores what lookUpPicture returns. lookUpPicture asks the classic service,
 * the current service or both through the download seam. With both, it asks the current service
 * only when the classic answer is not a whole picture and time remains under lookupDeadlineMs from
 * the start.
 */
#include "lookup/ViewPicture.h"

#include "lookup/NormalizeIntegerText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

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

namespace {

std::chrono::steady_clock::time_point nowFor(const LookupSeams& seams) {
    return seams.now ? seams.now() : std::chrono::steady_clock::now();
}

// Without an isPicture seam, no body counts as a whole picture.
bool isWholePicture(const DownloadedBody& body, const LookupSeams& seams) {
    return body.whole && seams.isPicture && seams.isPicture(body.bytes);
}

// Today's service's wait when the lookup began at start: its own, and never past
// lookupDeadlineMs from then; nothing when that time has gone.
std::optional<AnswerWait> currentWaitWithin(std::chrono::steady_clock::time_point start,
                                            const LookupSeams& seams) {
    // For example, 16000 ms spent leaves 3000, and both the exchange and setup deadlines drop to
    // 3000. After 2000 ms, 17000 are left and the service's own 15000 and 5000 stay.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(nowFor(seams) - start).count();
    if (spent >= lookupDeadlineMs)
        return std::nullopt;
    AnswerWait wait = currentServiceWait;
    // A clock that went backwards counts as no time spent.
    const auto left = static_cast<std::uint32_t>(lookupDeadlineMs - std::max<std::int64_t>(spent, 0));
    wait.exchangeMs = std::min(wait.exchangeMs, left);
    wait.setupMs = std::min(wait.setupMs, left);
    return wait;
}

}  // namespace

ByteBlock lookUpPicture(PictureKind kind, const std::string& text, const LookupSeams& seams) {
    const auto start = nowFor(seams);
    // "00123abc" becomes "123"; text with no number, or with zero, gives "", which keeps the
    // current service from being asked.
    const std::string number = normalizeIntegerText(text);
    switch (seams.service) {
    case PictureService::Classic:
        // The classic address takes the text as typed, with no waits set, and its bytes come back
        // whether whole or not.
        return seams.download(buildPictureAddress(kind, text), AnswerWait{}).bytes;
    case PictureService::Current: {
        if (number.empty())
            return {};
        DownloadedBody current = seams.download(currentServiceAddress(kind, number), currentServiceWait);
        // Only a whole body is kept here, and it is not checked to be a picture.
        return current.whole ? std::move(current.bytes) : ByteBlock{};
    }
    case PictureService::Both:
        break;
    }
    DownloadedBody classic = seams.download(buildPictureAddress(kind, text), handOverWait);
    // The classic bytes come back even when cut or empty, and they stay the answer whenever the
    // current service gives no whole picture.
    if (isWholePicture(classic, seams) || number.empty())
        return std::move(classic.bytes);
    const auto wait = currentWaitWithin(start, seams);
    if (!wait)
        return std::move(classic.bytes);
    DownloadedBody current = seams.download(currentServiceAddress(kind, number), *wait);
    if (isWholePicture(current, seams))
        return std::move(current.bytes);
    return std::move(classic.bytes);
}

void viewPicture(PictureKind kind, const LookupSeams& seams) {
    const std::string text = seams.readNumberText(kind);
    // Empty text shows the reminder and stores nothing.
    if (text.empty()) {
        seams.showMessage(reminderText(kind), reminderTitle(), reminderBoxType);
        return;
    }
    seams.storePicture(kind, lookUpPicture(kind, text, seams));
}
