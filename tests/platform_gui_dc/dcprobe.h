#pragma once
// Small helpers for pixel probes on a white test image.

#include "platform/draw/dcpainter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dctest {

using namespace platform;

inline constexpr ColorRef kRed = ColorRef::rgb(255, 0, 0);
inline constexpr ColorRef kBlue = ColorRef::rgb(0, 0, 255);
inline constexpr ColorRef kGreen = ColorRef::rgb(0, 255, 0);

inline QImage whiteImage(int w = 200, int h = 200) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

inline ColorRef at(const QImage& image, int x, int y) { return ColorRef::fromArgb(image.pixel(x, y)); }

inline std::string hex(ColorRef c) {
  char buf[16];
  snprintf(buf, sizeof buf, "%06X", c.value() & 0xFFFFFF);
  return buf;
}

// Lengths of the alternating runs of pen-coloured and other pixels along row y from x0 to x1.
inline std::vector<int> runsAlongRow(const QImage& image, int y, int x0, int x1, ColorRef pen) {
  std::vector<int> runs;
  bool on = true;
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    const bool isPen = at(image, x, y) == pen;
    if (isPen == on) {
      ++n;
    } else {
      runs.push_back(n);
      on = isPen;
      n = 1;
    }
  }
  runs.push_back(n);
  return runs;
}

}  // namespace dctest
