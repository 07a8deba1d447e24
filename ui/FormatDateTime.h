#pragma once
// The date and time of the clock line, as code page 936 bytes: "2010年2月25日8时19分19秒".
// Numbers have no leading zeros; trailing zero fields of the time are left out (a whole
// minute drops the seconds, a whole hour the minutes too, midnight the whole time).
#include "platform/DateTime.h"

#include <string>

std::string formatDateTime(const DateTime& time);
