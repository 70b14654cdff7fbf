#pragma once
// Drawing user streets with the mouse: points added to the edit buffer, snapped to the nearest
// street, made horizontal or vertical, a rubber band and a snap circle drawn with XOR on the map
// window, hit tests and vertex picks, and the blinking of the selected street.
//
// Screen points are pixels of the map window as the map is drawn there (turned with the map);
// every routine converts them to map units and back through the one screen transform of the view.
// XOR drawing goes to a context on the control's window surface (MapHost::windowDc); the blink is
// a 500 ms timer of the control's user-interface thread (MapHost::setTimer).
#include <cstdint>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "platform/draw/dc.h"

namespace mapengine {

inline constexpr int32_t kBlinkTimerId = 0x4D6B;
inline constexpr int32_t kBlinkMilliseconds = 500;

// A window pixel in map units, and a map point in window pixels.
void WindowToWorld(int32_t sx, int32_t sy, double& x, double& y);
void WorldToWindow(MapUnit x, MapUnit y, int32_t& sx, int32_t& sy);

// Appends the point (map units, rounded) while fewer than 50 are held.
void AddStreetPoint(int32_t sx, int32_t sy);
// In orthogonal mode, with a point in the buffer: the segment from the last point to the pointer
// becomes vertical (the larger move is along y) or horizontal.
void OrthoSnap(int32_t& sx, int32_t& sy);
// With snapping on: the nearest point of a street segment within the 50-pixel box around the
// pointer (the loaded street-level map files shown at this scale, then the user streets); with a
// context the snap circle moves there (or goes when there is none), and the pointer moves to it
// when it lies within 10 pixels.
void SnapToStreet(platform::Dc* dc, int32_t& sx, int32_t& sy);
// Erases the band from the last buffer point to the last pointer position and, unless the new
// position is (0, 0), draws one to it. With no point in the buffer it only remembers the position.
// It draws on `dc` when one is given (a caller that holds a context of the window passes it), else
// on a context of the window of its own.
void RubberBandTo(int32_t sx, int32_t sy, platform::Dc* dc = nullptr);
// The XOR circle of radius 8 moves from its last position to (sx, sy); (-1, -1) only erases.
void DrawSnapCursor(platform::Dc* dc, int32_t sx, int32_t sy);

// The snap search: offered segments in map units, kept when they meet the box; the candidate
// nearest the pointer by octagonal distance (a later one wins a tie).
struct SnapSearch {
  MapUnit px = 0, py = 0;                         // the pointer
  MapUnit boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0;  // the search box
  bool found = false;
  MapPoint best;
  int64_t bestDistance = 1000000;
  void offer(MapPoint a, MapPoint b);
};
int64_t OctagonalDistance(int64_t dx, int64_t dy);

// The first user street (1-based) drawn through the pointer, 0 for none; its name becomes the
// hover text (UserStreetState::HitName).
int FindUserStreetAt(int32_t sx, int32_t sy);
// The first vertex (1-based) of street i within 8 map units of the pointer on both axes, 0 for none.
int FindStreetVertex(int i, int32_t sx, int32_t sy);
// Moves vertex v of street i to the pointer (a vertex drag); the street's box follows.
void MoveStreetVertex(int i, int v, int32_t sx, int32_t sy);
// Street i with a white XOR pen of width 3.
void XorDrawUserStreet(platform::Dc& dc, int i);
// Street i as a polyline with the context's pen.
void DrawUserStreetLine(platform::Dc& dc, int i);

// The selected street blinks (a white XOR pen of width 10, drawn every 500 ms) until StopBlink,
// which leaves it as it was drawn before.
void StartBlink();
void StopBlink();

// The map pass's user layers: the streets (mode 1; one-point entries with mode 0) and the city
// labels, from street scales on.
void DrawUserStreets(platform::Dc& dc, int mode);
void DrawUserCities(platform::Dc& dc, int mode);

}  // namespace mapengine
