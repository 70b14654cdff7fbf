// The golden-image comparison used by drawing tests.
#include "platform/draw/imagecompare.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ImageCompare, ToleranceOfChannelsAndShareOfPixels) {
  // The bitmap holds 100 x 100 = 10000 pixels, so five changed pixels are a share of exactly
  // 0.0005.
  QImage expected(100, 100, QImage::Format_RGB32);
  expected.fill(Qt::white);
  QImage actual = expected.copy();
  for (int i = 0; i < 5; ++i) actual.setPixel(i, 0, qRgb(250, 255, 255));  // slight difference
  // Red is 255 - 250 = 5 away from white. Both limits are inclusive: 5 passes and 4 does not, and
  // below, a share of 0.0005 passes and 0.0004 does not.
  EXPECT_TRUE(compareImages(actual, expected, {5, 0}).matches);
  EXPECT_FALSE(compareImages(actual, expected, {4, 0}).matches);
  EXPECT_TRUE(compareImages(actual, expected, {0, 0.0005}).matches);  // 5 of 10000 pixels
  EXPECT_FALSE(compareImages(actual, expected, {0, 0.0004}).matches);
  QImage other(99, 100, QImage::Format_RGB32);
  // Limits that would accept any colour in every pixel still do not excuse a different size.
  EXPECT_FALSE(compareImages(other, expected, {255, 1}).matches);
}

TEST(ImageCompare, MismatchWritesTheThreeImages) {
  QTemporaryDir dir;
  QImage expected(20, 20, QImage::Format_RGB32);
  expected.fill(Qt::white);
  QImage actual = expected.copy();
  actual.setPixel(3, 4, qRgb(0, 0, 0));
  // The last two arguments give the folder and the name stem of the images written on a mismatch.
  const ImageComparison r = compareImages(actual, expected, {0, 0}, dir.path().toStdString(), "probe");
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.differingPixels, 1);
  EXPECT_EQ(r.largestChannelDifference, 255);
  for (const char* suffix : {"actual", "expected", "diff"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QString("probe-%1.png").arg(suffix)))) << suffix;
  QImage diff(dir.filePath("probe-diff.png"));
  // Pure red marks a differing pixel in the diff image, and a matching one must not have that
  // colour.
  EXPECT_EQ(diff.pixel(3, 4), qRgb(255, 0, 0));
  EXPECT_NE(diff.pixel(0, 0), qRgb(255, 0, 0));
}

}  // namespace
