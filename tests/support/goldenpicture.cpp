/*
 * Saves a drawn picture as the new golden file, or compares it with the stored one and can have
 * ImageMagick confirm the pixel count. Failures are reported through gtest; a failed ASSERT or the
 * skip leaves only this function, so a caller's later lines still run.
 */
#include "tests/support/goldenpicture.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

void expectGoldenPicture(const QImage& actual, const std::string& name, const GoldenPictures& golden,
                         const std::filesystem::path& outFolder) {
  const std::string goldenPath = golden.folder + "/" + name + ".png";
  if (std::getenv(golden.updateVariable)) {
    ASSERT_TRUE(actual.save(QString::fromStdString(goldenPath)));
    GTEST_SKIP() << "golden picture written: " << goldenPath;
  }
  QImage expected(QString::fromStdString(goldenPath));
  ASSERT_FALSE(expected.isNull()) << goldenPath;
  // Brings the loaded file to the drawn picture's pixel format, so that both are compared alike.
  expected = expected.convertToFormat(actual.format());
  const platform::ImageComparison c =
      platform::compareImages(actual, expected, golden.tolerance, outFolder.string(), name);
  EXPECT_TRUE(c.matches) << name << ": " << c.message;
  if (!golden.magickCrossCheck) return;
  const std::string actualPath = (outFolder / (name + "-actual.png")).string();
  ASSERT_TRUE(actual.save(QString::fromStdString(actualPath)));
  // No tolerance here: AE counts every pixel that differs at all.
  const platform::ImageComparison exact = platform::compareImages(actual, expected, {0, 0});
  QProcess magick;
  magick.start("compare", {"-metric", "AE", QString::fromStdString(actualPath), QString::fromStdString(goldenPath),
                           "null:"});
  ASSERT_TRUE(magick.waitForFinished(60000));
  const QString ae = QString::fromUtf8(magick.readAllStandardError()).trimmed();
  // Unreadable text also converts to 0, which would pass for zero differing pixels.
  bool number = false;
  EXPECT_EQ(ae.toInt(&number), exact.differingPixels) << ae.toStdString();
  EXPECT_TRUE(number) << ae.toStdString();
}

}  // namespace testsupport
