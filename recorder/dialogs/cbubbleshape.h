#pragma once
// The speech bubbles the track view puts at time stamps and stops: a white six-point bubble whose
// tip is a map position, holding one or more lines of Arial 8 pt text. The bubble points to the
// right of its tip unless that would leave the window, then to the left.
#include <string>

class QWidget;

namespace platform {
class Dc;
}

namespace recorder {

class CBubbleShape {
 public:
  CBubbleShape() = default;

  // The window whose client area limits the bubble, the context drawn into, and the caller's
  // drawing parameters (kept for the caller; drawing does not use them).
  void Attach(QWidget* window, platform::Dc* dc, const void* parameters);
  // `text` lines end in CR LF; a text without CR is one centred line. Nothing for an empty text.
  void Draw(const std::string& text, int x, int y, int highlighted);

 private:
  QWidget* window_ = nullptr;
  platform::Dc* dc_ = nullptr;
  const void* parameters_ = nullptr;
};

}  // namespace recorder
