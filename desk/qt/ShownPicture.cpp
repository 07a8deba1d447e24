/*
 * Wraps a ReadyPicture's pixels as Qt images for a picture box; any failed wrap gives an empty
 * ShownPicture.
 */
#include "desk/qt/ShownPicture.h"

#include "desk/qt/PictureImage.h"

ShownPicture showReady(std::shared_ptr<const ReadyPicture> ready) {
    if (!ready || ready->image.empty())
        return {};
    ShownPicture shown;
    shown.natural = QSize(ready->naturalWidth, ready->naturalHeight);
    shown.image = wrapPixels(ready, ready->image);
    if (!ready->corner.empty())
        shown.corner = wrapPixels(ready, ready->corner);
    // A reduced picture whose corner cannot be wrapped is dropped entirely rather than shown in
    // part.
    if (shown.image.isNull() || (!ready->corner.empty() && shown.corner.isNull()))
        return {};
    return shown;
}

ShownPicture toShownPicture(const DecodedPicture& picture) {
    return showReady(std::make_shared<const ReadyPicture>(makeReadyPicture(picture)));
}
