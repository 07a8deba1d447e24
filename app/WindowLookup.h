#pragma once
// What a picture lookup reaches of the window and the platform: the number boxes'
// texts, the message box, the real download and the picture boxes.
#include "lookup/ViewPicture.h"

class MainWindow;

LookupSeams windowLookupSeams(MainWindow& window);
