#pragma once
// DateTime: what the local clock reads, a calendar date and time of day to the whole
// second, with no time zone in it: year (full, 2010), month 1..12, day 1..31,
// hour 0..23, minute and second 0..59.

struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};
