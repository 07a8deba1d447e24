/*
 * Renders small anti-aliased pictures into a packed RGB buffer of three bytes per pixel, top row
 * first. Fills overwrite every pixel, while paintShape samples a shape's signed distance at each
 * pixel centre and blends its colour over what is already there, so the order of calls decides
 * what lies on top. The shape builders return distance functions that hold their parameters by
 * value. toWebPalette snaps channels to six levels with a 4x4 ordered dither, and
 * webPaletteIndices maps the result to cube indices.
 */
#include "standin/samples/Drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace samples {

namespace {

// Rounds to the nearest integer and then clamps, so 254.6 becomes 255 and -0.4 becomes 0.
std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// No bounds check: x and y must lie inside the image, and rgb must hold width * height * 3 bytes,
// as blankImage makes it.
void setPixel(RgbImage& image, int x, int y, Colour c) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) * 3;
    image.rgb[at] = channel(c.r);
    image.rgb[at + 1] = channel(c.g);
    image.rgb[at + 2] = channel(c.b);
}

Colour pixel(const RgbImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) * 3;
    return {image.rgb[at] * 1.0, image.rgb[at + 1] * 1.0, image.rgb[at + 2] * 1.0};
}

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Each pixel is seen at its centre, so pixel (3, 2) is sampled at (3.5, 2.5).
template <typename Paint>
void forEachPixel(RgbImage& image, Paint paint) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) paint(x, y, Point{x + 0.5, y + 0.5});
    }
}

// How far an angle lies outside [from, to], in radians (0 inside).
double angleOutside(double angle, double from, double to) {
    // Adding 4π keeps the fmod argument positive for any atan2 result. Beyond the span, the angle
    // is measured to the nearer end: with from 0.2π, to 0.8π and angle -0.5π, rel is 1.3π and the
    // result is 0.7π.
    const double twoPi = 2 * std::numbers::pi;
    const double span = std::fmod(to - from + twoPi, twoPi);
    const double rel = std::fmod(angle - from + 2 * twoPi, twoPi);
    if (rel <= span) return 0;
    return std::min(rel - span, twoPi - rel);
}

}  // namespace

RgbImage blankImage(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    return image;
}

// Projects each pixel centre onto a→b: t = dot(p - a, b - a) / |b - a|², clamped to 0..1. With a
// at (0, 0) and b at (0, 100), row 49 gets t 0.495. The 1e-9 floor keeps a == b from dividing by
// zero, and every pixel then takes `from`.
void fillGradient(RgbImage& image, Point a, Colour from, Point b, Colour to) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    forEachPixel(image, [&](int x, int y, Point p) {
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
        setPixel(image, x, y, mix(from, to, t));
    });
}

void fillRadial(RgbImage& image, Point centre, double radius, Colour inner, Colour outer) {
    forEachPixel(image, [&](int x, int y, Point p) {
        const double t = std::min(std::hypot(p.x - centre.x, p.y - centre.y) / radius, 1.0);
        // Squaring t keeps the middle near `inner`: halfway to the radius, the colour is a quarter
        // of the way to `outer`.
        setPixel(image, x, y, mix(inner, outer, t * t));
    });
}

void paintShape(RgbImage& image, const std::function<double(Point)>& distance, Colour colour, double opacity) {
    forEachPixel(image, [&](int x, int y, Point p) {
        // Coverage falls from 1 at distance -0.5 to 0 at +0.5, so a centre exactly on the edge
        // takes half the colour.
        const double coverage = std::clamp(0.5 - distance(p), 0.0, 1.0) * opacity;
        if (coverage > 0) setPixel(image, x, y, mix(pixel(image, x, y), colour, coverage));
    });
}

std::function<double(Point)> disc(Point centre, double radius) {
    return [=](Point p) { return std::hypot(p.x - centre.x, p.y - centre.y) - radius; };
}

std::function<double(Point)> ellipse(Point centre, double rx, double ry) {
    return [=](Point p) {
        // Scaling k - 1 by the smaller radius is exact along the short axis. Along the long axis
        // it grows more slowly than the true distance, so the edge there blends over more than one
        // pixel.
        const double k = std::hypot((p.x - centre.x) / rx, (p.y - centre.y) / ry);
        return (k - 1) * std::min(rx, ry);
    };
}

std::function<double(Point)> arc(Point centre, double radius, double thickness, double from, double to) {
    return [=](Point p) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        const double ring = std::abs(std::hypot(dx, dy) - radius) - thickness / 2;
        // Multiplying by the radius turns the angle beyond either end into arc length. The max
        // keeps only points that are both in the ring and between the angles.
        const double outside = angleOutside(std::atan2(dy, dx), from, to) * radius;
        return std::max(ring, outside);
    };
}

std::function<double(Point)> box(Point topLeft, Point bottomRight, double cornerRadius) {
    const Point centre{(topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2};
    // These are the half sizes shrunk by the corner radius. Subtracting cornerRadius afterwards
    // rounds the corners. For (0, 0)-(10, 10) without rounding, the point (12, 5) gives qx 2, qy
    // -5 and a distance of 2.
    const double hx = (bottomRight.x - topLeft.x) / 2 - cornerRadius;
    const double hy = (bottomRight.y - topLeft.y) / 2 - cornerRadius;
    return [=](Point p) {
        const double qx = std::abs(p.x - centre.x) - hx, qy = std::abs(p.y - centre.y) - hy;
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - cornerRadius;
    };
}

std::function<double(Point)> triangle(Point a, Point b, Point c) {
    // Order the corners so that the inside lies on the negative side of every edge.
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross < 0) std::swap(b, c);
    const std::array<Point, 3> corners{a, b, c};
    return [=](Point p) {
        double worst = -1e9;
        for (std::size_t i = 0; i < 3; ++i) {
            const Point s = corners[i], e = corners[(i + 1) % 3];
            const double ex = e.x - s.x, ey = e.y - s.y;
            // This is the signed distance to the edge's line. Taking the largest of the three is
            // negative only inside. Beyond a corner it gives the distance to the nearer line,
            // which keeps the corners sharp.
            const double side = (ey * (p.x - s.x) - ex * (p.y - s.y)) / std::hypot(ex, ey);
            worst = std::max(worst, side);
        }
        return worst;
    };
}

RgbImage toWebPalette(const RgbImage& image) {
    static constexpr std::array<std::array<int, 4>, 4> bayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    RgbImage reduced = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The thresholds run from 1/32 to 31/32. Value 128 is level 2.51: it steps up to 153
            // where the threshold is 1/32, and stays at 102 where it is 31/32.
            const double threshold = (bayer[static_cast<std::size_t>(y % 4)][static_cast<std::size_t>(x % 4)] + 0.5) / 16.0;
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c) {
                const double level = image.rgb[at + c] / 51.0;  // 0..5
                const double base = std::floor(level);
                const double step = (level - base > threshold) ? base + 1 : base;
                reduced.rgb[at + c] = static_cast<std::uint8_t>(std::min(step, 5.0) * 51);
            }
        }
    }
    return reduced;
}

std::vector<std::uint8_t> webPaletteIndices(const RgbImage& reduced) {
    std::vector<std::uint8_t> indices(reduced.rgb.size() / 3);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Every channel must be a multiple of 51, as toWebPalette leaves them. For example, (255,
        // 102, 0) gives 5 * 36 + 2 * 6 + 0 = 192, within 0..215.
        const int r = reduced.rgb[i * 3] / 51, g = reduced.rgb[i * 3 + 1] / 51, b = reduced.rgb[i * 3 + 2] / 51;
        indices[i] = static_cast<std::uint8_t>(r * 36 + g * 6 + b);
    }
    return indices;
}

}  // namespace samples
