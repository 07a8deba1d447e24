// Build-time writer of the program's icon as PNG files for the desktop's icon theme:
// one picture per size, drawn in code at that size (not scaled from another size).
//   tavimor_icon_pngs <folder> <size>...    writes <folder>/<size>/tavimor.png
#include "ui/icon/IconArt.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool writePng(const QString& folder, int size) {
    const IconImage art = drawIconArt(size);
    // Blue, green, red, alpha in memory is Qt's ARGB32 on a little-endian machine; the
    // alpha is straight, as ARGB32 expects.
    const QImage image(art.bgra.data(), size, size, size * 4, QImage::Format_ARGB32);
    const QString sizeFolder = folder + QLatin1Char('/') + QString::number(size);
    return QDir().mkpath(sizeFolder) &&
           image.save(sizeFolder + QStringLiteral("/tavimor.png"), "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavimor_icon_pngs <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 256 || !writePng(folder, size)) {
            std::fprintf(stderr, "tavimor_icon_pngs: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
