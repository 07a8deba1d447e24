#include "ui/icon/IconArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Every shape is a signed distance field in unit coordinates (the tile spans 0..1, y grows
// downwards); each pixel is sampled on an 8 x 8 grid and the shapes are laid over each other
// front to back with the "over" rule.
namespace {

struct Point {
  double x;
  double y;
};

struct Colour {
  double r;
  double g;
  double b;
  double a;
};

Colour mix(Colour lower, Colour upper) {
  const double a = upper.a + lower.a * (1.0 - upper.a);
  if (a <= 0.0) return {0, 0, 0, 0};
  auto channel = [&](double l, double u) { return (u * upper.a + l * lower.a * (1.0 - upper.a)) / a; };
  return {channel(lower.r, upper.r), channel(lower.g, upper.g), channel(lower.b, upper.b), a};
}

double circle(Point p, Point centre, double radius) {
  return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
}

double roundedSquare(Point p, double inset, double radius) {
  const double half = 0.5 - inset;
  const double qx = std::abs(p.x - 0.5) - half + radius;
  const double qy = std::abs(p.y - 0.5) - half + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double ellipse(Point p, Point centre, double rx, double ry) {
  // Not an exact distance, but close enough near the edge for a coverage test.
  const double dx = (p.x - centre.x) / rx;
  const double dy = (p.y - centre.y) / ry;
  return (std::hypot(dx, dy) - 1.0) * std::min(rx, ry);
}

double capsule(Point p, Point from, Point to, double radius) {
  const double vx = to.x - from.x;
  const double vy = to.y - from.y;
  const double t = std::clamp(((p.x - from.x) * vx + (p.y - from.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(p.x - from.x - t * vx, p.y - from.y - t * vy) - radius;
}

double ring(Point p, Point centre, double radius, double halfWidth) {
  return std::abs(circle(p, centre, radius)) - halfWidth;
}

// The layout is set on a 16 x 16 grid so that the smallest image keeps crisp edges.
constexpr double unit = 1.0 / 16.0;
constexpr Point headCentre{5.5 * unit, 5.0 * unit};
constexpr double headRadius = 2.5 * unit;
constexpr Point bodyCentre{5.5 * unit, 15.5 * unit};
constexpr double bodyRadiusX = 5.0 * unit;
constexpr double bodyRadiusY = 5.5 * unit;
constexpr Point lensCentre{11.0 * unit, 10.0 * unit};
constexpr double lensRadius = 2.5 * unit;
constexpr double rimHalfWidth = 0.75 * unit;
constexpr Point handleFrom{13.0 * unit, 12.0 * unit};
constexpr Point handleTo{14.2 * unit, 13.2 * unit};
constexpr double handleRadius = 1.0 * unit;
constexpr double gap = 1.0 * unit;

Colour tileColour(Point p) {
  // Top to bottom from a light to a deep blue.
  const double t = std::clamp(p.y, 0.0, 1.0);
  return {(74 + (22 - 74) * t) / 255.0, (150 + (88 - 150) * t) / 255.0, (230 + (176 - 230) * t) / 255.0, 1.0};
}

Colour sample(Point p) {
  constexpr Colour white{1.0, 1.0, 1.0, 1.0};
  constexpr Colour amber{1.0, 0.76, 0.18, 1.0};
  constexpr Colour glass{0.80, 0.92, 1.0, 0.55};
  if (roundedSquare(p, 0.0, 3.0 * unit) > 0) return {0, 0, 0, 0};
  Colour c = tileColour(p);
  if (circle(p, headCentre, headRadius) <= 0 || ellipse(p, bodyCentre, bodyRadiusX, bodyRadiusY) <= 0) c = white;
  // A gap in the tile's own colour keeps the magnifier apart from the figure.
  if (circle(p, lensCentre, lensRadius + rimHalfWidth + gap) <= 0 ||
      capsule(p, handleFrom, handleTo, handleRadius + gap) <= 0) {
    c = tileColour(p);
  }
  if (circle(p, lensCentre, lensRadius) <= 0) c = mix(c, glass);
  if (ring(p, lensCentre, lensRadius, rimHalfWidth) <= 0 || capsule(p, handleFrom, handleTo, handleRadius) <= 0) {
    c = amber;
  }
  return c;
}

std::uint8_t toByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

IconImage drawIconArt(int size) {
  if (size < 1 || size > 256) throw std::invalid_argument("icon size out of range");
  constexpr int grid = 8;
  IconImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
          const Point p{(x + (sx + 0.5) / grid) / size, (y + (sy + 0.5) / grid) / size};
          const Colour c = sample(p);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
      const double alpha = a / (grid * grid);
      image.bgra[at + 0] = a > 0 ? toByte(b / a) : 0;
      image.bgra[at + 1] = a > 0 ? toByte(g / a) : 0;
      image.bgra[at + 2] = a > 0 ? toByte(r / a) : 0;
      image.bgra[at + 3] = toByte(alpha);
    }
  }
  return image;
}
