#pragma once
// Keeps the pixels under what a gauge or the heading marker drew last, so that the next update
// puts them back instead of repainting the map beneath.
//
// The device context is borrowed for one drawing pass; the saved pixels are the saver's own and
// outlive it. Save replaces what was saved before without drawing it; Restore draws it back once.
#include "platform/draw/dc.h"

namespace viewer {

class CBackgroundSaver {
 public:
  CBackgroundSaver() = default;
  virtual ~CBackgroundSaver() = default;
  CBackgroundSaver(const CBackgroundSaver&) = delete;
  CBackgroundSaver& operator=(const CBackgroundSaver&) = delete;

  virtual void SetDC(platform::Dc* dc) { dc_ = dc; }
  // Puts the saved pixels back and forgets them; nothing without a context or saved pixels.
  virtual void Restore();
  // Forgets the saved pixels without drawing them (the map is about to be redrawn under them).
  virtual void Discard();
  // Copies the area from the context; nothing while no context is set. Parts of the area off the
  // surface are kept as nothing and never drawn back.
  virtual void Save(int x, int y, int width, int height);
  virtual int IsSaved() const { return saved_; }

  // The saved area (x, y, width, height), for callers and tests.
  platform::Rect SavedArea() const { return {x_, y_, x_ + width_, y_ + height_}; }

 private:
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  platform::Bitmap pixels_;
  int saved_ = 0;
  platform::Dc* dc_ = nullptr;
};

}  // namespace viewer
