#pragma once
// A few anti-aliased drawing operations on an RgbImage, enough for the sample
// pictures: gradients, discs, ellipses, arcs, boxes and triangles. Each shape is a
// signed distance (negative inside, in pixels), so its edge blends over one pixel.
#include "tests/fixtures/PictureWriters.h"

#include <functional>

namespace samples {

struct Colour {
    double r = 0, g = 0, b = 0;  // 0..255
};

struct Point {
    double x = 0, y = 0;
};

RgbImage blankImage(int width, int height);

// A linear gradient from `from` at point a to `to` at point b.
void fillGradient(RgbImage& image, Point a, Colour from, Point b, Colour to);
// A gradient from `inner` at the centre to `outer` at the radius and beyond.
void fillRadial(RgbImage& image, Point centre, double radius, Colour inner, Colour outer);

// Paints colour over every pixel where distance(centre of pixel) < 0, blending the edge;
// opacity 0..1 for the whole shape.
void paintShape(RgbImage& image, const std::function<double(Point)>& distance, Colour colour,
                double opacity = 1.0);

std::function<double(Point)> disc(Point centre, double radius);
std::function<double(Point)> ellipse(Point centre, double rx, double ry);
// A ring of the given thickness around the circle, only between the two angles
// (radians, 0 pointing right, growing clockwise as y grows downwards).
std::function<double(Point)> arc(Point centre, double radius, double thickness, double from, double to);
std::function<double(Point)> box(Point topLeft, Point bottomRight, double cornerRadius = 0);
std::function<double(Point)> triangle(Point a, Point b, Point c);

// The image reduced to the 216 colours of a 6x6x6 cube, with ordered dithering so
// gradients stay smooth: for the 8-bit palette formats.
RgbImage toWebPalette(const RgbImage& image);
// Index into the 6x6x6 cube of each pixel of an image already reduced by toWebPalette.
std::vector<std::uint8_t> webPaletteIndices(const RgbImage& reduced);

}  // namespace samples
