#pragma once
// Colour references as the drawing code passes them around.

#include <cstdint>

class QColor;

namespace platform {

// A colour reference laid out as 0x00BBGGRR. The high byte is kept (palette-relative references
// carry a flag there) but ignored when the colour is drawn.
class ColorRef {
public:
  constexpr ColorRef() = default;
  constexpr explicit ColorRef(uint32_t value) : value_(value) {}
  static constexpr ColorRef rgb(int r, int g, int b) {
    return ColorRef(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16));
  }
  static ColorRef fromQColor(const QColor& c);
  // From and to a 0xAARRGGBB pixel (the alpha byte is dropped or set to 0xFF).
  static constexpr ColorRef fromArgb(uint32_t argb) {
    return rgb(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
  }

  constexpr uint32_t value() const { return value_; }
  constexpr int red() const { return int(value_ & 0xFF); }
  constexpr int green() const { return int((value_ >> 8) & 0xFF); }
  constexpr int blue() const { return int((value_ >> 16) & 0xFF); }
  constexpr uint32_t toArgb() const {
    return 0xFF000000u | (uint32_t(red()) << 16) | (uint32_t(green()) << 8) | uint32_t(blue());
  }
  QColor toQColor() const;

  friend constexpr bool operator==(ColorRef a, ColorRef b) { return a.value_ == b.value_; }

private:
  uint32_t value_ = 0;
};

namespace colors {
inline constexpr ColorRef black = ColorRef::rgb(0, 0, 0);
inline constexpr ColorRef white = ColorRef::rgb(255, 255, 255);
inline constexpr ColorRef grey = ColorRef::rgb(128, 128, 128);
inline constexpr ColorRef lightGrey = ColorRef::rgb(192, 192, 192);
}  // namespace colors

}  // namespace platform
