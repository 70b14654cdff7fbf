#pragma once
// The label lists of the render pass: bounded sorted arrays that the layer loop fills with
// street names, place labels, landmark labels and route shields, and that the label passes draw
// and empty after all layers; the placed label rectangles that keep labels apart and the set of
// names drawn in this pass; the landmark icon strip and its mask.
//
// Every list has a fixed capacity and drops further entries silently. The lists belong to the
// renderer's state (`renderer().labels`); everything runs on the user-interface thread.
#include <array>
#include <cstdint>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// A queued place label: its text (with its kind character), the anchor, the top-left corner of the
// label (the centre of its top for state names) and its size.
struct PlaceLabelEntry {
  ShortStr text;  // at most 80
  bool small = false;
  int16_t ax = 0, ay = 0;
  int16_t lx = 0, ly = 0;
  int16_t w = 0, h = 0;
};

// A street name held for the pass: where it goes, its segment's direction and weight, and the
// baseline it would take, against which later offers are tested for crossings.
struct StreetLabelEntry {
  int16_t x = 0, y = 0, dx = 0, dy = 0;
  int16_t offset = 0, weight = 0;
  ShortStr text;  // at most 80
  int16_t cls = 0;
  std::array<int32_t, 4> baseline{};  // x1, y1, x2, y2
};

struct LandmarkLabelEntry {
  int16_t x = 0, y = 0;
  ShortStr text;  // at most 80
};

// One route number with the places it was offered at.
struct ShieldEntry {
  int16_t type = 0;
  ShortStr text;                           // at most 6
  std::vector<platform::Point> positions;  // at most 50
};

struct LabelState {
  static constexpr int kPlacedMax = 1000;
  static constexpr int kDrawnNamesMax = 300;
  static constexpr int kDrawnNameKey = 12;
  static constexpr int kPlaceLabelsMax = 300;
  static constexpr int kStreetLabelsMax = 1000;
  static constexpr int kLandmarkLabelsMax = 50;
  static constexpr int kShieldsMax = 99;
  static constexpr int kShieldPositionsMax = 50;
  static constexpr int kIconCell = 24;
  static constexpr int kIconCount = 72;

  std::vector<platform::Rect> placed;         // by top, then left
  std::vector<ShortStr> drawnNames;           // by text, 12 characters each at most
  std::vector<PlaceLabelEntry> places;        // by label y
  std::vector<StreetLabelEntry> streets;      // by text
  std::vector<LandmarkLabelEntry> landmarks;  // by text
  std::vector<ShieldEntry> shields;           // by text

  // The label gap the passes set while they run (20 outside them).
  int32_t LabelGap = 20;
  // The colour code of place labels.
  int32_t PlaceLabelColour = 0;
  // A hover hint is being worked out (a nested request answers nothing).
  bool hintRunning = false;

  // The landmark icon strip (72 cells of 24 x 24, eight down each column) and its monochrome mask
  // (black where the icon pixel is not white); null while missing.
  platform::Bitmap iconStrip;
  platform::Bitmap iconMask;

  // Empties the lists of a pass (not the code colours, not the icon strip).
  void clearLists();
};

LabelState& labelState();

}  // namespace mapengine
