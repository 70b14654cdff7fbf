#pragma once
// Drawn pictures against golden PNG files kept beside the tests.
#include <QImage>

#include <filesystem>
#include <string>

#include "platform/draw/imagecompare.h"

namespace testsupport {

struct GoldenPictures {
  std::string folder;              // where <name>.png are kept
  const char* updateVariable;      // set in the environment, the pictures are written instead of compared
  platform::ImageTolerance tolerance;
  bool magickCrossCheck = false;   // ImageMagick's compare must count the same differing pixels
};

// Compares `actual` with <folder>/<name>.png (a test failure on a mismatch, with the actual,
// expected and difference pictures written to `outFolder`), or writes it and skips the test when
// the update variable is set.
void expectGoldenPicture(const QImage& actual, const std::string& name, const GoldenPictures& golden,
                         const std::filesystem::path& outFolder);

}  // namespace testsupport
