#include "ui/FormatDateTime.h"

#include <string_view>

namespace {
// Code page 936 bytes of the unit characters.
constexpr std::string_view year = "\xC4\xEA";   // 年
constexpr std::string_view month = "\xD4\xC2";  // 月
constexpr std::string_view day = "\xC8\xD5";    // 日
constexpr std::string_view hour = "\xCA\xB1";   // 时
constexpr std::string_view minute = "\xB7\xD6"; // 分
constexpr std::string_view second = "\xC3\xEB"; // 秒

// A number in plain decimal, then its unit: "%d" followed by the unit's bytes.
void append(std::string& text, int number, std::string_view unit) {
    text += std::to_string(number);
    text += unit;
}
} // namespace

std::string formatDateTime(const DateTime& time) {
    std::string text;
    append(text, time.year, year);
    append(text, time.month, month);
    append(text, time.day, day);
    if (time.second != 0) {
        append(text, time.hour, hour);
        append(text, time.minute, minute);
        append(text, time.second, second);
    } else if (time.minute != 0) {
        append(text, time.hour, hour);
        append(text, time.minute, minute);
    } else if (time.hour != 0) {
        append(text, time.hour, hour);
    }
    return text;
}
