/*
 * Paints the scenes behind the sample pictures, each from back to front. A background fill comes
 * first, then paintShape calls that each blend over the pixels already there, so later shapes
 * cover earlier ones. Every position and size is a fraction of the picture's size, so one scene
 * scales to any avatar size.
 */
#include "standin/samples/Scenes.h"

#include <cmath>
#include <numbers>

namespace samples {

namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

RgbImage smileyFace(int size, Colour skin, Colour backgroundTop, Colour backgroundBottom, bool wink) {
    const double s = size;
    RgbImage image = blankImage(size, size);
    fillGradient(image, {0, 0}, backgroundTop, {0, s}, backgroundBottom);
    const Point centre{s / 2, s / 2};
    // The shadow disc sits slightly down and to the right of the face. The darker disc of radius
    // 0.42 behind the 0.40 skin disc leaves a rim 0.02 * size wide: 2 pixels at size 100.
    paintShape(image, disc({centre.x + s * 0.03, centre.y + s * 0.04}, s * 0.42), {0, 0, 0}, 0.18);  // shadow
    paintShape(image, disc(centre, s * 0.42), {skin.r * 0.75, skin.g * 0.7, skin.b * 0.6});
    paintShape(image, disc(centre, s * 0.40), skin);
    paintShape(image, disc({centre.x - s * 0.12, centre.y - s * 0.14}, s * 0.16), {255, 255, 255}, 0.25);  // shine
    const Colour ink{60, 40, 30};
    paintShape(image, ellipse({centre.x - s * 0.14, centre.y - s * 0.08}, s * 0.045, s * 0.075), ink);
    if (wink) {
        // With y growing downwards, angles between 0 and π lie below the centre. So this arc, like
        // the mouth, is the lower part of a ring and curves downwards.
        paintShape(image, arc({centre.x + s * 0.14, centre.y - s * 0.1}, s * 0.06, s * 0.025, pi * 0.15, pi * 0.85), ink);
    } else {
        paintShape(image, ellipse({centre.x + s * 0.14, centre.y - s * 0.08}, s * 0.045, s * 0.075), ink);
    }
    paintShape(image, disc({centre.x - s * 0.25, centre.y + s * 0.08}, s * 0.06), {240, 110, 110}, 0.45);  // cheeks
    paintShape(image, disc({centre.x + s * 0.25, centre.y + s * 0.08}, s * 0.06), {240, 110, 110}, 0.45);
    paintShape(image, arc({centre.x, centre.y + s * 0.02}, s * 0.22, s * 0.045, pi * 0.2, pi * 0.8), ink);
    return image;
}

RgbImage shapes(int width, int height) {
    const double w = width, h = height;
    RgbImage image = blankImage(width, height);
    fillGradient(image, {0, 0}, {250, 240, 200}, {w, h}, {140, 190, 240});
    paintShape(image, disc({w * 0.3, h * 0.35}, std::min(w, h) * 0.22), {230, 70, 80});
    paintShape(image, box({w * 0.5, h * 0.45}, {w * 0.9, h * 0.88}, std::min(w, h) * 0.06), {60, 160, 90}, 0.85);
    paintShape(image, triangle({w * 0.12, h * 0.92}, {w * 0.32, h * 0.52}, {w * 0.52, h * 0.92}), {250, 180, 40}, 0.9);
    return image;
}

RgbImage landscape(int width, int height) {
    const double w = width, h = height;
    RgbImage image = blankImage(width, height);
    // The sky gradient ends at 0.7 of the height. Below that, t is clamped to 1 and keeps the warm
    // colour, which the hills mostly cover.
    fillGradient(image, {0, 0}, {70, 130, 220}, {0, h * 0.7}, {250, 200, 150});
    paintShape(image, disc({w * 0.72, h * 0.3}, h * 0.2), {255, 230, 120}, 0.35);  // glow
    paintShape(image, disc({w * 0.72, h * 0.3}, h * 0.12), {255, 245, 200});
    // The distance is the curve's height minus p.y, so every pixel below the curve counts as
    // inside. The back hill makes one full sine wave across the width, and the front hill makes
    // one and a half.
    paintShape(image, [=](Point p) { return (h * 0.62 + std::sin(p.x / w * 2 * pi) * h * 0.08) - p.y; },
               {80, 140, 80});
    paintShape(image, [=](Point p) { return (h * 0.75 + std::sin(p.x / w * 3 * pi + 1.3) * h * 0.06) - p.y; },
               {50, 110, 60});
    return image;
}

RgbImage silhouette(int size) {
    const double s = size;
    RgbImage image = blankImage(size, size);
    fillRadial(image, {s / 2, s * 0.4}, s * 0.8, {235, 238, 242}, {170, 178, 190});
    const Colour figure{120, 130, 145};
    paintShape(image, disc({s / 2, s * 0.38}, s * 0.18), figure);
    // The shoulders ellipse is centred below the bottom edge, so only its top shows. At size 100
    // it begins at y 68.
    paintShape(image, ellipse({s / 2, s * 1.02}, s * 0.36, s * 0.34), figure);
    return image;
}

RgbImage catFace(int size) {
    const double s = size;
    RgbImage image = blankImage(size, size);
    // A gradient from white to white fills the background plainly.
    fillGradient(image, {0, 0}, {255, 255, 255}, {0, s}, {255, 255, 255});
    const Colour black{0, 0, 0}, white{255, 255, 255};
    paintShape(image, triangle({s * 0.18, s * 0.45}, {s * 0.22, s * 0.08}, {s * 0.45, s * 0.28}), black);
    paintShape(image, triangle({s * 0.82, s * 0.45}, {s * 0.78, s * 0.08}, {s * 0.55, s * 0.28}), black);
    paintShape(image, ellipse({s / 2, s * 0.55}, s * 0.38, s * 0.33), black);
    paintShape(image, ellipse({s * 0.36, s * 0.5}, s * 0.08, s * 0.06), white);
    paintShape(image, ellipse({s * 0.64, s * 0.5}, s * 0.08, s * 0.06), white);
    paintShape(image, ellipse({s * 0.36, s * 0.5}, s * 0.025, s * 0.055), black);
    paintShape(image, ellipse({s * 0.64, s * 0.5}, s * 0.025, s * 0.055), black);
    // Apart from their one-pixel blended edges, the shapes are pure black or white: the white eyes
    // go under the black pupils, and the white nose goes on the black head.
    paintShape(image, triangle({s * 0.46, s * 0.63}, {s * 0.54, s * 0.63}, {s * 0.5, s * 0.69}), white);
    return image;
}

}  // namespace samples
