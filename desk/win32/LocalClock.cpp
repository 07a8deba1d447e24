// The local wall clock on Windows: GetLocalTime, whose milliseconds are dropped.
#include "platform/LocalClock.h"

#include <windows.h>

DateTime currentDateTime() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return DateTime{.year = local.wYear,
                    .month = local.wMonth,
                    .day = local.wDay,
                    .hour = local.wHour,
                    .minute = local.wMinute,
                    .second = local.wSecond};
}
