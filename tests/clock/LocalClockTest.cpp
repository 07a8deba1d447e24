// currentDateTime reads the local clock: the time zone is applied, the fraction dropped.
#include "platform/LocalClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
DateTime asDateTime(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// The wall time in a zone eight hours east of UTC (no daylight saving) at the given second.
DateTime eastEight(std::time_t at) {
    const std::time_t shifted = at + 8 * 3600;
    std::tm t{};
    gmtime_r(&shifted, &t);
    return asDateTime(t);
}

TEST(CurrentDateTime, IsTheLocalTimeOfTheZone) {
    const char* saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    setenv("TZ", "CST-8", 1);
    tzset();
    // The clock may turn between the reads: it must show one of the seconds between.
    const std::time_t first = std::time(nullptr);
    const DateTime shown = currentDateTime();
    const std::time_t last = std::time(nullptr);
    if (saved != nullptr)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    bool seen = false;
    for (std::time_t at = first; at <= last; ++at)
        seen |= shown == eastEight(at);
    EXPECT_TRUE(seen) << shown.year << "-" << shown.month << "-" << shown.day << " " << shown.hour
                      << ":" << shown.minute << ":" << shown.second;
}
} // namespace
