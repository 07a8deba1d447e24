#pragma once
// The local wall clock (time zone and daylight saving applied), to the whole second.
#include "platform/DateTime.h"

DateTime currentDateTime();
