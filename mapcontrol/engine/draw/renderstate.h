#pragma once
// The renderer's process-wide state, one object of the engine reached through `renderState()`: the options the
// control writes for the renderer, the screen transform of the current view, the shape layer's
// line routine, tick, hit-test and pattern state, the run buffer of polylines, the colour tables
// and the overlay instance transform. Its unit ("Shapes") builds the basic colours and resets the
// colour tables when the engine starts. Everything here runs on the user-interface thread.
//
// The renderer's own pass state (class styles, labels, deferred records) joins this object as the
// renderer grows; drawing code reads and writes the fields directly, as the engine's other units do.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Line routines by number (`SetLineMode`).
enum LineModeNumber : int32_t {
  LmScreen = 1,     // ScreenLine: clipped, or ticked for line style codes from 15
  LmHitTest = 2,    // HitTestSegment: draws nothing, tests HitX/HitY
  LmHighlight = 3,  // HighlightLine: every other pixel in white
  LmPlain = 4,      // DrawClippedLine (any other number selects it too)
};

// Every straight segment of map drawing goes through one routine of this shape (screen pixels).
using LineRoutineProc = void (*)(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// What the control sets for the renderer; the renderer only reads these.
struct RendererOptions {
  double RotationAngle = 0;  // map rotation in radians
  bool RotateLabels = false;
  bool ShowStreetNames = true;
  bool ShowShields = true;
  bool HideSuffixes = false;
  bool ShowGrid = false;
  bool HintKind = false;
  bool Printing = false;      // the pass goes to a printer or a foreign context
  bool PrintShading = false;  // printing keeps area shadings
  int32_t TextSizeStep = 5;
  bool LabelFrameDebug = false;
  bool FileFrameDebug = false;
  // The control's background colour, set before each pass: the drawing area shows it where no
  // underlay image is drawn.
  platform::ColorRef BackColour = platform::ColorRef(0xAFFFFF);
};

// The screen transform of the current view (computed from `CurView()` and the rotation angle).
struct ScreenTransform {
  // The map range whose screen coordinates stay within 32000 pixels of the view origin.
  MapUnit GdiLimitX[2] = {0, 0};  // low, high
  MapUnit GdiLimitY[2] = {0, 0};
  int32_t HalfX = 0, HalfY = 0;  // half the view's width and height in map units
  int32_t RotationDegrees = 0;
  double CosA = 1, SinA = 0, CosNeg = 1, SinNeg = 0;  // of the rotation angle and its negative
  bool MapRotated = false;
  double InvAspect = 1;
  // The pixel the map turns about: the half extents in pixels.
  double PivotX = 0, PivotY = 0;
};

// Overlay instance transform: map value = offset + scale x stored value. The identity except
// while a kind-9 overlay object draws its group.
struct InstanceTransform {
  double OffsetX = 0, OffsetY = 0, ScaleX = 1, ScaleY = 1;
  bool identity() const { return OffsetX == 0 && OffsetY == 0 && ScaleX == 1 && ScaleY == 1; }
};

// The run buffer of `DrawPolyline`: a run is drawn as soon as it holds more than 700 points.
struct RunBuffer {
  static constexpr int kCapacity = 3001;
  static constexpr int kFlushAbove = 700;
  std::array<platform::Point, kCapacity> points{};
  int count = 0;
};

// What the style-pen and style-brush selections of the drawing layer replaced, for their restores.
struct StyleSelection {
  bool penActive = false;
  platform::Pen pen;
  bool brushActive = false;
  platform::Brush brush;
  platform::ColorRef backgroundColour;
  platform::BackgroundMode backgroundMode = platform::BackgroundMode::Opaque;
  platform::ColorRef brushBackgroundColour;
  platform::BackgroundMode brushBackgroundMode = platform::BackgroundMode::Opaque;
};

class RenderState {
 public:
  RenderState();

  // Back to the values of a fresh start (the basic colours are rebuilt).
  void reset();

  RendererOptions options;

  // --- shape primitives
  std::array<platform::ColorRef, 16> BasicColors{};
  platform::ColorRef PatternColor;  // the current drawing colour, one of BasicColors
  int32_t LineMode = LmScreen;
  LineRoutineProc LineRoutine = nullptr;
  int16_t LineStyleCode = 0;
  int16_t TickSpacing = 6;
  int16_t TickHalfLength = 2;
  double TickPhase = 0;  // distance travelled beyond the last tick, carried across calls
  int16_t HitX = 0, HitY = 0;
  bool HitFound = false;     // sticky: only the caller clears it
  bool HitTestMode = false;  // drawing passes test HitX/HitY instead of drawing
  int32_t PatternCounter = 0;
  int32_t HighlightCounter = 0;
  bool PatternDotPen = false;  // PatternPolyline's pen has style 2 (4 off, 4 on)
  int16_t PatternLines = 0;    // runs are drawn pixel by pixel when set
  RunBuffer run;
  std::vector<platform::ColorRef> MapPalette;  // empty until SetMapPalette makes it

  // --- screen transform, cached for the view and angle it was computed from
  ScreenTransform transform;
  TViewRec transformView;
  double transformAngle = 0;
  bool transformValid = false;

  // --- the street-name callout: its map point (MarkX = 0: none), set by the Point Locator, and the
  // close box of the last callout drawn, kept for the control's X button (0, 0: none yet)
  MapUnit MarkX = 0, MarkY = 0;
  int32_t CalloutCloseX = 0, CalloutCloseY = 0;

  // --- drawing layer
  InstanceTransform instance;
  StyleSelection style;
  platform::Font NoteFont;

  // Observers of the status call points (empty: the call points do nothing).
  std::function<void(std::string_view)> statusTextHook;
  std::function<void(std::string_view, int32_t, int32_t)> progressTextHook;
};

// The engine's render state.
RenderState& renderState();

// The "Shapes" unit of the engine: its start traces, resets the state and the colour tables; its
// stop drops the map palette.
class Engine;
void ShapesUnitStart(Engine& e);
void ShapesUnitStop(Engine& e);

// Builds the 16 basic colours.
void BuildBasicColors();

// A renderer colour code: 0..15 the basic colours, 16..41 the fill colours (the shade table; 16..39
// the map palette), 42..113 the state colours as stored; 0 for other codes.
platform::ColorRef ColorOfCode(int32_t code);
// Fill colour i (0..25): the shade table of the settings (the first 24 are the map palette); 0 for
// other i.
platform::ColorRef FillColor(int32_t index);

// Call points of the render pass: each copies at most 80 characters and hands them to its hook.
void ShowStatusText(std::string_view text);
void ShowProgressText(std::string_view text, int32_t a, int32_t b);
void LoopTick();
void NoteFailure();

}  // namespace mapengine
