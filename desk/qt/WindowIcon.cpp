/*
 * Builds the window's QIcon from an icon file. It picks an entry for each of two widths, decodes
 * each into ARGB words and copies them into pixmaps.
 */
#include "desk/qt/WindowIcon.h"

#include <QImage>
#include <QPixmap>
#include <cstring>
#include <optional>

#include "picture/decode/IconDirectory.h"
#include "picture/decode/IconMaker.h"
#include "ui/icon/ProgramIcon.h"

namespace {

constexpr int smallIconWidth = 16;
constexpr int largeIconWidth = 32;

QPixmap toPixmap(const MadeIcon& icon) {
  // MadeIcon holds 0xAARRGGBB words, top row first: QImage's ARGB32 in memory order.
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  const auto rowBytes = static_cast<std::size_t>(icon.width) * sizeof(std::uint32_t);
  // Copied row by row because the QImage owns its own row memory; the copy reads width times
  // height words from icon.argb.
  for (int y = 0; y < icon.height; ++y) {
    std::memcpy(image.scanLine(y), icon.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width),
                rowBytes);
  }
  return QPixmap::fromImage(image);
}

void addPickedImage(QIcon& icon, ByteView image) {
  const std::optional<MadeIcon> made = makeIconFromImage(image);
  // Images with no size are skipped, so the QIcon may end up empty.
  if (made && made->width > 0 && made->height > 0) icon.addPixmap(toPixmap(*made));
}

}  // namespace

QIcon makeWindowIcon(ByteView iconFile) {
  QIcon icon;
  const std::optional<ByteView> small = pickIconEntry(iconFile, smallIconWidth);
  const std::optional<ByteView> large = pickIconEntry(iconFile, largeIconWidth);
  if (small) addPickedImage(icon, *small);
  // The same entry picked for both widths has the same data pointer, so it is added only once.
  if (large && !(small && small->data() == large->data())) addPickedImage(icon, *large);
  return icon;
}

void applyWindowIcon(QWidget& window) { window.setWindowIcon(makeWindowIcon(programIconFile())); }
