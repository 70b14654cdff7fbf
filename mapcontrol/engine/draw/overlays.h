#pragma once
// Overlays: vector drawings a host lays over the map (lines, boxes, circles, curves, texts,
// polylines, notes and groups) in map coordinates held as reals. They come from overlay files
// (overlayfiles.h) into one list, reached by a 1-based id through a two-level table (256 blocks
// of 256); ids are never reused until the list is cleared, and at most 32000 are given out. The
// list is drawn after the vector map while the overlay layer is on, hit-tested with the rest of
// the map, and measured for the zoom to the overlays.
//
// File groups (named groups of an .OVR file, at most 100) are drawn through kind-9 objects at an
// offset and scale: every coordinate of a member is mapped through that instance transform
// (offset + scale x stored value) before it is drawn or measured.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/draw/dc.h"

namespace mapengine {

enum OverlayKind : int {
  OkLine = 1,
  OkRectangle = 2,
  OkCircle = 3,
  OkCurve = 6,
  OkArc = 7,
  OkText = 8,
  OkInstance = 9,
  OkPolyline = 10,
  OkNote = 12,
  OkGroup = 14,
  OkSymbol = 15,
};

// Bits of the kind byte above the kind.
inline constexpr uint8_t kOverlayFileGroupMember = 0x10;  // belongs to a group of an .OVR file
inline constexpr uint8_t kOverlayTextGroupMember = 0x20;  // gathered into a group by a text file
inline constexpr uint8_t kOverlayHidden = 0x40;           // not drawn

struct OverlayPoint {
  double x = 0, y = 0;
  friend bool operator==(const OverlayPoint&, const OverlayPoint&) = default;
};

struct OverlayObject {
  uint8_t kind = 0;  // bits 0-3 the kind, then the flags above
  int16_t style = 0;  // style word (gdilayer.h)
  uint8_t width = 0;  // pen width in pixels
  // First and second point; kind 9: offset x, offset y, scale x, scale y; kind 10: the extent
  // (computed when first drawn or measured).
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double x3 = 0, y3 = 0;      // kind 6: the third point
  int32_t size = 0;           // kind 8: text size in map units
  int16_t angle = 0;          // kind 8: degrees
  int16_t groupNumber = 0;    // kind 9: the file group drawn (1-based)
  int16_t symbolIndex = 0;    // kind 15
  std::string text;           // kind 8 (at most 80), 12 (at most 255), 15 the symbol name (at most 12)
  std::vector<OverlayPoint> points;  // kind 10 (at most 100)
  bool extentKnown = false;          // kind 10
  std::vector<std::unique_ptr<OverlayObject>> members;  // kind 14 (at most 100)
  uint8_t nesting = 0;  // kind 14 of a text file: groups nested in it, itself included (at most 16)

  int kindNumber() const { return kind & 15; }
  bool hidden() const { return (kind & kOverlayHidden) != 0; }
};

struct OverlayFileGroup {
  std::string name;  // at most 12 characters
  int16_t value1 = 0, value2 = 0;
  int32_t value3 = 0, value4 = 0;
  std::vector<std::unique_ptr<OverlayObject>> members;
};

class OverlayList {
 public:
  static constexpr int kMaxObjects = 32000;
  static constexpr int kMaxFileGroups = 100;
  static constexpr int kMaxMembers = 100;
  static constexpr int kMaxPoints = 100;

  OverlayList();
  ~OverlayList();
  OverlayList(const OverlayList&) = delete;
  OverlayList& operator=(const OverlayList&) = delete;

  // The highest id given out since the list was last cleared.
  int count() const { return count_; }
  bool full() const { return count_ >= kMaxObjects; }
  // The object of an id; null when absent, taken out or cleared.
  OverlayObject* byId(int id) const;
  // Lists the object under the next id; 0 (and the object freed) when 32000 ids are in use.
  int add(std::unique_ptr<OverlayObject> object);
  // Takes an object out of the list; its id is not given out again.
  std::unique_ptr<OverlayObject> take(int id);
  // Frees every object and file group.
  void clear();

  std::vector<OverlayFileGroup>& fileGroups() { return groups_; }
  const std::vector<OverlayFileGroup>& fileGroups() const { return groups_; }
  // Enters a file group; false (and the group freed) beyond the hundredth.
  bool addFileGroup(OverlayFileGroup group);

 private:
  using Block = std::array<std::unique_ptr<OverlayObject>, 256>;
  std::array<std::unique_ptr<Block>, 256> blocks_;
  int count_ = 0;
  std::vector<OverlayFileGroup> groups_;
};

// The engine's overlay list.
OverlayList& overlayList();

// The "Overlays" unit of the engine: the list starts and ends empty.
class Engine;
void OverlaysUnitStart(Engine& e);
void OverlaysUnitStop(Engine& e);

// Frees every overlay object (group members and file groups included); the count becomes 0.
void ClearOverlays();
OverlayObject* OverlayById(int id);

// Two opposite corners of the union of the extents of all listed objects, in map units; false
// and the arguments unchanged when there are none.
bool OverlayExtent(double& x1, double& y1, double& x2, double& y2);

// While the overlay layer is on, every listed object in id order.
void DrawOverlays(platform::Dc& dc);
// Draws one object, or tests it against (HitX, HitY) while the hit-test mode is on.
void DrawOverlayObject(platform::Dc& dc, OverlayObject& object);

// A hit-test pass over the listed objects at a screen point of the drawing as shown: the id of
// the first object hit, 0 for none. Leaves the line mode, the hit state and the hit-test mode as
// they were.
int HitTestOverlays(platform::Dc& dc, int32_t x, int32_t y);

}  // namespace mapengine
