#pragma once
// The engine's view: the world rectangle shown, the scale in pixels per map unit and the pixel
// size of the surface drawn into, with the current, previous (zoom last) and stored (dialog
// cancel, extent fits) slots, and every operation that moves or scales it.
#include <array>
#include <cstdint>

#include "mapcontrol/engine/real6.h"

namespace mapengine {

struct TViewRec {
  MapUnit Left = 0, Bottom = 0, Right = 0, Top = 0;
  double ScaleX = 0;  // pixels per map unit
  double ScaleY = 0;  // ScaleX / Aspect after a scale change
  double Aspect = 1.0;
  int32_t DrawWidth = 0, DrawHeight = 0;
  int32_t WindowWidth = 0, WindowHeight = 0;

  friend bool operator==(const TViewRec&, const TViewRec&) = default;
};

struct TRegionBounds {
  MapUnit MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

struct TSavedExtent {
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 = 0: none
};

enum ViewSlot { VsCurrent = 1, VsPrevious = 2, VsStored = 3 };

struct ViewState {
  std::array<TViewRec, 3> ViewSlots{};  // 1 current, 2 previous, 3 stored
  TRegionBounds RegionBounds{};
  uint8_t DataMode = 1;
  TSavedExtent SavedExtent{};
  int32_t DockLeft = 0, DockTop = 0;

  TViewRec& slot(int n) { return ViewSlots[static_cast<size_t>(n - 1)]; }
  TViewRec& cur() { return ViewSlots[0]; }
};

// The current view of the engine.
TViewRec& CurView();

// Screen and world.
MapUnit ScreenToWorldX(int32_t px);  // 0 when the arithmetic fails
MapUnit ScreenToWorldY(int32_t py);  // 1 when the arithmetic fails
int32_t FlipY(int32_t y);

// Slot copies.
void SavePrevView();
void SwapPrevView();
void StoreView();
void RestoreView();
void StoredToPrevView();
void ViewCopySlot(int dst, int src);
void ViewHook();

// The aspect (ScaleX / ScaleY) as the host or the configuration sets it: refused (false, the view
// unchanged, counted with NoteError) unless it is a finite positive number; else ScaleY follows.
bool SetViewAspect(double aspect);

// View operations.
void SetRegionBounds();
void ViewSetScale(double s);
void ViewSetOrigin(MapUnit x, MapUnit y);
void ViewCenterOn(MapUnit x, MapUnit y);
void SetViewExtent(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, double factor);
void SetViewExtentDeg(double x1, double y1, double x2, double y2);
void ViewFitRect(MapUnit x, MapUnit y, MapUnit w, MapUnit h);
void ViewZoomIn();
void ViewZoomOut();
void ViewGotoPoint(MapUnit x, MapUnit y);
void ViewCenterOnPixel(int32_t px, int32_t py);
void ViewSetMilesPerInch(double miles);
void ViewUSA();
void ViewNorthAmerica();
void FullView();

}  // namespace mapengine
