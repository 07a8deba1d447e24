// Build-time writer of the program's icon as PNG files for the desktop's icon theme:
// one picture per size, drawn in code at that size (not scaled from another size).
//   tavimor_icon_pngs <folder> <size>...    writes <folder>/<size>/tavimor.png
#include "ui/icon/IconArt.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool writePng(const std::filesystem::path& folder, int size) {
    const IconImage art = drawIconArt(size);
    const std::filesystem::path sizeFolder = folder / std::to_string(size);
    std::error_code error;
    std::filesystem::create_directories(sizeFolder, error);
    if (error)
        return false;
    // The art is blue, green, red and straight alpha in memory, as libpng's BGRA.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_BGRA;
    const std::string file = (sizeFolder / "tavimor.png").string();
    return png_image_write_to_file(&image, file.c_str(), 0, art.bgra.data(), size * 4, nullptr) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavimor_icon_pngs <folder> <size>...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 256 || !writePng(folder, size)) {
            std::fprintf(stderr, "tavimor_icon_pngs: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
