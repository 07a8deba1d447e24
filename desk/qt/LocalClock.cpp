/*
 * Reads the local date and time to the whole second.
 */
#include "platform/LocalClock.h"

#include <ctime>

DateTime currentDateTime() {
    // time() already drops the fraction of the current second.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, a default DateTime is returned; tm_year counts from 1900 and tm_mon
    // from 0, hence the additions.
    if (localtime_r(&now, &local) == nullptr)
        return DateTime{};
    return DateTime{.year = local.tm_year + 1900,
                    .month = local.tm_mon + 1,
                    .day = local.tm_mday,
                    .hour = local.tm_hour,
                    .minute = local.tm_min,
                    .second = local.tm_sec};
}
