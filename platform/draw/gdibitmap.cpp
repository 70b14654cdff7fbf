/*
 * Keeps a bitmap's pixels in one QImage behind a shared pointer and holds that image to three Qt
 * formats, so the pixel code can address scan lines directly. An object without an image is the
 * null bitmap, and the functions here test for that first and answer with zeros, empty results or
 * no action. Access by colour goes through the index functions for the two table formats: setPixel
 * looks for the nearest entry and calls setIndex, while pixel reads the index and looks it up.
 * Because copies share the QImage, a written pixel or a new colour table shows in all of them.
 */
#include "platform/draw/gdibitmap.h"

#include <QImage>

namespace platform {

namespace {

QImage::Format qtFormat(Bitmap::Format f) {
  switch (f) {
    case Bitmap::Format::Mono: return QImage::Format_Mono;
    case Bitmap::Format::Indexed8: return QImage::Format_Indexed8;
    case Bitmap::Format::Rgb32: break;
  }
  return QImage::Format_RGB32;
}

}  // namespace

Bitmap Bitmap::create(int width, int height, Format format, const std::vector<ColorRef>& colourTable) {
  Bitmap b;
  if (width <= 0 || height <= 0) return b;
  QImage image(width, height, qtFormat(format));
  if (image.isNull()) return b;  // too large to allocate
  if (format == Format::Mono) {
    image.setColorTable({0xFF000000u, 0xFFFFFFFFu});
  } else if (format == Format::Indexed8) {
    QList<QRgb> table;
    if (colourTable.empty()) {
      for (int i = 0; i < 256; ++i) table.append(qRgb(i, i, i));
    } else {
      // An index is one byte, so entries after the first 256 are dropped. A shorter table stays
      // short here.
      for (size_t i = 0; i < colourTable.size() && i < 256; ++i) table.append(colourTable[i].toArgb());
    }
    image.setColorTable(table);
  }
  // The memory of a new QImage is uninitialised, so it has to be filled before it can be read.
  image.fill(0);
  b.image_ = std::make_shared<QImage>(std::move(image));
  return b;
}

Bitmap Bitmap::fromImage(const QImage& image) {
  Bitmap b;
  if (image.isNull()) return b;
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_Indexed8 ||
      image.format() == QImage::Format_RGB32) {
    // A deep copy is needed because a QImage may wrap a buffer owned by the caller, which plain
    // assignment would go on sharing.
    b.image_ = std::make_shared<QImage>(image.copy());
  } else if (image.format() == QImage::Format_MonoLSB) {
    // MonoLSB keeps the leftmost pixel in the lowest bit, while index and setIndex count from the
    // highest, so the bit order is converted.
    b.image_ = std::make_shared<QImage>(image.convertToFormat(QImage::Format_Mono));
  } else {
    b.image_ = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
  }
  return b;
}

int Bitmap::width() const { return image_ ? image_->width() : 0; }
int Bitmap::height() const { return image_ ? image_->height() : 0; }

Bitmap::Format Bitmap::format() const {
  if (!image_) return Format::Rgb32;
  switch (image_->format()) {
    case QImage::Format_Mono: return Format::Mono;
    case QImage::Format_Indexed8: return Format::Indexed8;
    default: return Format::Rgb32;
  }
}

std::vector<ColorRef> Bitmap::colourTable() const {
  std::vector<ColorRef> out;
  if (!image_) return out;
  for (QRgb c : image_->colorTable()) out.push_back(ColorRef::fromArgb(c));
  return out;
}

// The stored indices stay as they are, so existing pixels change colour with the table. Giving 16
// entries to a bitmap that has 256 leaves 240 black ones at the end.
void Bitmap::setColourTable(const std::vector<ColorRef>& table) {
  if (!image_ || format() != Format::Indexed8) return;
  QList<QRgb> t;
  for (size_t i = 0; i < table.size() && i < 256; ++i) t.append(table[i].toArgb());
  // Indices beyond a shorter table must stay readable.
  while (t.size() < image_->colorCount()) t.append(0xFF000000u);
  image_->setColorTable(t);
}

bool Bitmap::contains(int x, int y) const {
  return image_ && x >= 0 && y >= 0 && x < image_->width() && y < image_->height();
}

// On a tie the lowest index wins, since a later entry must be strictly nearer. In the grey ramp,
// rgb(10, 10, 13) gives 11: its squared distance is 1 + 1 + 4 = 6, against 9 for both 10 and 12. A
// null bitmap or an empty table gives 0.
int Bitmap::nearestIndex(ColorRef colour) const {
  if (!image_) return 0;
  const QList<QRgb> table = image_->colorTable();
  const uint32_t want = colour.toArgb();
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < table.size(); ++i) {
    // toArgb sets the alpha byte to 0xFF, so the entry gets the same before the comparison.
    if ((table[i] | 0xFF000000u) == want) return i;
    long dr = long(qRed(table[i])) - colour.red();
    long dg = long(qGreen(table[i])) - colour.green();
    long db = long(qBlue(table[i])) - colour.blue();
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void Bitmap::setPixel(int x, int y, ColorRef colour) {
  if (!contains(x, y)) return;
  if (format() == Format::Rgb32) {
    reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = colour.toArgb();
  } else {
    setIndex(x, y, nearestIndex(colour));
  }
}

ColorRef Bitmap::pixel(int x, int y) const {
  if (!contains(x, y)) return invalidColour;
  if (format() == Format::Rgb32) return ColorRef::fromArgb(reinterpret_cast<const QRgb*>(image_->constScanLine(y))[x]);
  const int i = index(x, y);
  // A stored index can lie beyond a short table, where QImage::color has no entry to give, so it
  // reads as black.
  return i < image_->colorCount() ? ColorRef::fromArgb(image_->color(i)) : colors::black;
}

void Bitmap::setIndex(int x, int y, int index) {
  if (!contains(x, y)) return;
  if (format() == Format::Indexed8) {
    // Just the low 8 bits are stored, so 256 becomes 0.
    image_->scanLine(y)[x] = uint8_t(index);
  } else if (format() == Format::Mono) {
    uint8_t& byte = image_->scanLine(y)[x >> 3];
    // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 under the mask 0x80
    // >> 2 = 0x20. Any non-zero index sets the bit.
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    byte = index ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
  }
}

int Bitmap::index(int x, int y) const {
  if (!contains(x, y)) return -1;
  if (format() == Format::Indexed8) return image_->constScanLine(y)[x];
  if (format() == Format::Mono) return (image_->constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
  return -1;
}

Bitmap Bitmap::clone() const {
  Bitmap b;
  if (image_) b.image_ = std::make_shared<QImage>(image_->copy());
  return b;
}

}  // namespace platform
