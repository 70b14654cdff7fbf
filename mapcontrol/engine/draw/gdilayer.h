#pragma once
// The drawing layer that overlays, host items, user streets and the object query share:
// conversions between screen pixels and map coordinates held as reals, overlay points to clamped
// screen points, polygon and polyline output that honours the line mode, pen and brush selection
// from a 16-bit style word, rotated text, the callout note box, a vertex marker and the point
// generator of circles and arcs.
//
// Overlay coordinates are passed as stored; the conversions map them through the overlay
// instance transform (offset + scale x stored, the identity outside a kind-9 group) exactly once.
// Every routine puts back what it changes on the context.
//
// Style word: bits 0-3 foreground colour, 4-7 background colour (indexes into the basic colours),
// 8-11 brush (0 none, 1 solid background colour, 2-7 hatch in the foreground colour on the
// background colour), 12-15 pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"

namespace mapengine {

inline int32_t StyleForeground(int32_t style) { return style & 15; }
inline int32_t StyleBackground(int32_t style) { return (style >> 4) & 15; }
inline int32_t StyleBrushKind(int32_t style) { return (style >> 8) & 15; }
inline int32_t StylePenStyle(int32_t style) { return (style >> 12) & 15; }

// Stored overlay coordinates to map values through the instance transform, and back.
double InstanceToMapX(double x);
double InstanceToMapY(double y);
double MapToInstanceX(double x);
double MapToInstanceY(double y);

// Screen to map: Left + px / ScaleX, Top - py / ScaleY (held as six-byte reals); 1.0 on a fault.
double ScreenToWorldXR(int32_t px);
double ScreenToWorldYR(int32_t py);
// Map (stored) to screen without rotation, measured from Left and Top, saturated at +-32767;
// 1 on a fault.
int16_t WorldToScreenXR(double x);
int16_t WorldToScreenYR(double y);
// A stored overlay point clamped to the drawing window and converted like `WorldToScreen` (turned
// with the map); an axis whose conversion faults gives 1.
void OverlayPointToScreen(double x, double y, int16_t& sx, int16_t& sy);
platform::Point OverlayPointToScreen(double x, double y);

// GDI calls, or segments through the line routine when the line mode is not 1 (line mode 4 draws
// styled lines, a hit-test pass draws nothing). Polygons are then closed only when their last
// point repeats the first.
void DrawOverlayPolygon(platform::Dc& dc, const platform::Point* points, int count);
void DrawOverlayPolyline(platform::Dc& dc, const platform::Point* points, int count);
void DrawOverlayPolyPolygon(platform::Dc& dc, const platform::Point* points, const int* counts, int rings);

// The foreground colour becomes the drawing colour; background colour and mode as the style asks;
// a pen of the style's pen style, the width and the drawing colour is selected.
void SelectStylePen(platform::Dc& dc, int32_t width, int32_t style);
void RestoreStylePen(platform::Dc& dc);
void SelectStyleBrush(platform::Dc& dc, int32_t style);
void RestoreStyleBrush(platform::Dc& dc);
// The brush of a style word (null, solid or hatch).
platform::Brush StyleBrush(int32_t style);

// Text of `size` map units at the angle (radians), centred on its baseline at (x, y), in "ARIAL"
// and the drawing colour. Heights of 2 pixels or less draw nothing. A negative size only measures.
// Returns the text's extent (0, 0 when nothing is drawn or measured).
platform::Size DrawOverlayText(platform::Dc& dc, std::string_view text, int32_t x, int32_t y, int32_t size,
                               double angle);

// The callout note box: one line, or two when the text holds a TAB (split at the first).
struct NoteBoxLayout {
  platform::Point callout[7];
  std::string lines[2];
  int lineCount = 1;
  platform::Point lineAt[2];
  platform::Point corner;  // top-right corner of the box
};
NoteBoxLayout NoteBoxGeometry(platform::Dc& dc, int32_t x, int32_t y, std::string_view text);
// Draws the note box anchored at (x, y); returns the box's top-right corner.
platform::Point DrawNoteBox(platform::Dc& dc, int32_t x, int32_t y, std::string_view text);

// A filled red diamond of half size 3 pixels.
void DrawVertexMarker(platform::Dc& dc, int32_t x, int32_t y);

// Appends count + 1 screen points (4 segments when count is 0) of an arc from the start to the
// end angle: each (radius cos a, radius sin a) turned by `angle`, its y scaled by the view's
// aspect ratio (so a circle is round on the screen), offset by the stored centre and converted.
void ArcPoints(int32_t count, std::vector<platform::Point>& points, double angle, double start, double end,
               double radius, double cx, double cy);

// Whether the box of two stored corners meets the current view (edges included; on a turned map,
// the box around the turned view).
bool OverlayBoxVisible(double x1, double y1, double x2, double y2);

// Engine text (the map data's 8-bit code page, read as Latin-1) as UTF-8 for the context.
std::string EngineTextToUtf8(std::string_view text);

}  // namespace mapengine
