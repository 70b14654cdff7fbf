#pragma once
// Compares a drawn image with a golden one within a tolerance, for tests of drawing code. On a
// mismatch the actual, expected and difference images are written for a person to look at.

#include <string>

class QImage;

namespace platform {

struct ImageTolerance {
  int channel = 0;             // largest difference of one colour channel that still counts as equal
  double differingShare = 0;   // share of pixels (0..1) that may differ beyond that
};

struct ImageComparison {
  bool matches = false;
  int differingPixels = 0;
  double differingShare = 0;
  int largestChannelDifference = 0;
  std::string message;  // a readable summary, naming the files written on a mismatch
};

// Images of different sizes never match. With outputFolder set, a mismatch writes
// <name>-actual.png, <name>-expected.png and <name>-diff.png there (differing pixels red on a
// faded copy of the expected image).
ImageComparison compareImages(const QImage& actual, const QImage& expected, ImageTolerance tolerance,
                              const std::string& outputFolder = {}, const std::string& name = "image");

}  // namespace platform
