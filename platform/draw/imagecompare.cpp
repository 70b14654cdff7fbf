/*
 * Compares two images pixel by pixel, counts those whose largest channel difference exceeds the
 * tolerance, and then holds their share against a second limit. The same loop paints a difference
 * picture, which is saved with both inputs when the images do not match and a folder is given.
 * Unequal sizes end the comparison before any pixel is read, and no pictures are written in that
 * case.
 */
#include "platform/draw/imagecompare.h"

#include "platform/core/numbers.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace platform {

ImageComparison compareImages(const QImage& actualIn, const QImage& expectedIn, ImageTolerance tolerance,
                              const std::string& outputFolder, const std::string& name) {
  ImageComparison out;
  if (actualIn.size() != expectedIn.size()) {
    out.message = cformat("sizes differ: %dx%d against %dx%d", actualIn.width(), actualIn.height(),
                          expectedIn.width(), expectedIn.height());
    out.differingShare = 1;
    return out;
  }
  // Both images need the same 32-bit layout, because the loop reads their scan lines as QRgb.
  // Alpha takes no part in the comparison.
  const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
  const QImage expected = expectedIn.convertToFormat(QImage::Format_RGB32);
  QImage diff = expected.copy();
  for (int y = 0; y < actual.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
    for (int x = 0; x < actual.width(); ++x) {
      // The worst channel decides: (10, 20, 30) against (12, 20, 25) gives 5, which a tolerance of
      // 5 accepts and one of 4 does not.
      const int delta = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                  std::abs(qBlue(a[x]) - qBlue(e[x]))});
      out.largestChannelDifference = std::max(out.largestChannelDifference, delta);
      if (delta > tolerance.channel) {
        ++out.differingPixels;
        d[x] = qRgb(255, 0, 0);
      } else {
        // Greys from 0 to 255 are squeezed into 192 to 255.
        const int g = 192 + qGray(e[x]) / 4;  // faded, so the red marks stand out
        d[x] = qRgb(g, g, g);
      }
    }
  }
  const double total = double(actual.width()) * actual.height();
  // The test avoids dividing by zero for two empty images, whose share is then 0.
  out.differingShare = total > 0 ? out.differingPixels / total : 0;
  // With 5 of 1000 pixels differing the share is 0.005, which a limit of 0.01 accepts. The default
  // limit of 0 accepts none.
  out.matches = out.differingShare <= tolerance.differingShare;
  out.message = cformat("%d pixels (%.4f%%) differ by more than %d; largest channel difference %d",
                        out.differingPixels, out.differingShare * 100, tolerance.channel,
                        out.largestChannelDifference);
  if (!out.matches && !outputFolder.empty()) {
    const QString dir = QString::fromStdString(outputFolder);
    QDir().mkpath(dir);
    const QString base = dir + "/" + QString::fromStdString(name);
    actual.save(base + "-actual.png");
    expected.save(base + "-expected.png");
    diff.save(base + "-diff.png");
    out.message += "; written " + (base + "-{actual,expected,diff}.png").toStdString();
  }
  return out;
}

}  // namespace platform
