#pragma once
// The pictures the sample files show: small generated scenes at avatar sizes.
#include "standin/samples/Drawing.h"

namespace samples {

// A smiling face on a soft background; wink makes the right eye a closed arc.
RgbImage smileyFace(int size, Colour skin, Colour backgroundTop, Colour backgroundBottom, bool wink = false);
// A circle, a square and a triangle over a diagonal gradient.
RgbImage shapes(int width, int height);
// Sky, sun and rolling hills.
RgbImage landscape(int width, int height);
// The grey head-and-shoulders outline shown for a number without its own picture.
RgbImage silhouette(int size);
// A bold black-on-white cat face, made for one-bit pictures.
RgbImage catFace(int size);

}  // namespace samples
