#pragma once
// Helpers for checking what a grabbed widget shows: every pixel of a region has one
// colour (within a tolerance per channel), and the box's one-pixel frame line.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdlib>

inline QImage grabImage(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when every pixel of region is within tolerance of colour; otherwise the first
// pixel that is not, for the failure message.
inline QString regionMismatch(const QImage& image, const QRect& region, QColor colour,
                              int tolerance = 0) {
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor got = image.pixelColor(x, y);
            if (std::abs(got.red() - colour.red()) > tolerance ||
                std::abs(got.green() - colour.green()) > tolerance ||
                std::abs(got.blue() - colour.blue()) > tolerance)
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x).arg(y).arg(got.name(), colour.name());
        }
    return {};
}

// Empty when the outermost ring of pixels of a widget-sized image is all colour.
inline QString frameMismatch(const QImage& image, QColor colour) {
    const QRect all = image.rect();
    for (const QRect& edge : {QRect(0, 0, all.width(), 1), QRect(0, all.height() - 1, all.width(), 1),
                              QRect(0, 0, 1, all.height()), QRect(all.width() - 1, 0, 1, all.height())}) {
        const QString mismatch = regionMismatch(image, edge, colour);
        if (!mismatch.isEmpty()) return mismatch;
    }
    return {};
}

// Checks that fail the current QTest function with the mismatch as the message.
#define CHECK_REGION(image, region, colour, tolerance)                                 \
    do {                                                                                \
        const QString mismatch_ = regionMismatch(image, region, colour, tolerance);     \
        QVERIFY2(mismatch_.isEmpty(), qPrintable(mismatch_));                           \
    } while (false)

#define CHECK_FRAME(image, colour)                                                      \
    do {                                                                                \
        const QString mismatch_ = frameMismatch(image, colour);                         \
        QVERIFY2(mismatch_.isEmpty(), qPrintable(mismatch_));                           \
    } while (false)

// Client area of a 72 x 56 box with a one-pixel frame, in widget coordinates.
inline QRect clientArea() { return {1, 1, 70, 54}; }

// The part of the client area outside inner (widget coordinates), as up to four bands.
inline QList<QRect> around(const QRect& inner, const QRect& outer = clientArea()) {
    QList<QRect> bands{
        QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()),
        QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()),
        QRect(outer.left(), inner.top(), inner.left() - outer.left(), inner.height()),
        QRect(inner.right() + 1, inner.top(), outer.right() - inner.right(), inner.height())};
    bands.removeIf([](const QRect& r) { return r.isEmpty(); });
    return bands;
}
