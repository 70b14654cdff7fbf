/*
 * Copies a rectangle of the drawing surface into a bitmap and later blits it back once to the same
 * place.
 */
#include "viewer/common/backgroundsaver.h"

#include "platform/draw/dcpainter.h"

namespace viewer {

void CBackgroundSaver::Save(int x, int y, int width, int height) {
  if (!dc_) return;
  x_ = x, y_ = y, width_ = width, height_ = height;
  // The old pixels go before the size check, so an empty area or a missing memory context leaves
  // nothing for Restore to draw.
  pixels_ = platform::Bitmap();
  saved_ = 0;
  if (width <= 0 || height <= 0) return;  // nothing to keep
  std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
  if (!memory) return;
  pixels_ = platform::Bitmap::create(width, height, platform::Bitmap::Format::Rgb32);
  memory->selectBitmap(pixels_);
  memory->bitBlt(0, 0, width, height, *dc_, x, y, platform::BlitOp::SrcCopy);
  saved_ = 1;
}

void CBackgroundSaver::Restore() {
  if (!dc_ || saved_ != 1 || pixels_.isNull()) return;
  std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
  if (memory) {
    memory->selectBitmap(pixels_);
    dc_->bitBlt(x_, y_, width_, height_, *memory, 0, 0, platform::BlitOp::SrcCopy);
  }
  // Reached even without a memory context, so a failed restore is not retried.
  Discard();
}

void CBackgroundSaver::Discard() {
  pixels_ = platform::Bitmap();
  saved_ = 0;
}

}  // namespace viewer
