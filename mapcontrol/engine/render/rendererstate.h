#pragma once
// The map renderer's process-wide state, one object of the engine reached through `renderer()`:
// the settings the control writes for the renderer beside `RendererOptions`, the per-pass scale
// flags and thresholds, which classes are drawn, the state of the record being drawn, the pen
// cache, the cased-line queue, the deferred records, the code colours, the label fonts and the
// call points that the other layers of the map drawing fill (labels, user data, the route).
//
// Everything here runs on the user-interface thread; a pass is not re-entrant.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dc.h"

namespace mapengine {

class Engine;

// What the control (its display, diagnostics and font settings) sets for the renderer beside
// `RendererOptions`; the renderer only reads these.
struct RendererSettings {
  // The diagnostics dialog's 14 zoom distances in miles per inch.
  std::array<double, 14> ZoomDistances{4, 4, 4, 4, 8, 4, 4, 4, 4, 2, 4, 4, 10, 0.1};
  // Every class counts as visible (the diagnostics dialog's check box). A 'Z' map file makes a pass
  // behave as if it were set while that file draws; this switch itself is never changed by a pass.
  bool AllClasses = false;
  bool ShieldSwitch = true;
  // An underlay image is loaded (set by the underlay loader).
  bool UnderlayLoaded = false;
  // The label faces (first: labels, second: small and fixed names, third: street names) and the
  // font style string (contains "B": bold small labels).
  std::string FaceName1 = "ARIAL";
  std::string FaceName2 = "ARIAL";
  std::string FaceName3 = "ARIAL";
  std::string FontStyle = "I";
  // Off: a pass offers and draws no labels, marker boxes, landmark dots, shields, fixed names or
  // callouts, so that a picture of the map alone stays the same whatever the label passes do.
  bool LabelsOn = true;
};

// The five label fonts.
enum LabelFontIndex : int { LabelFontA = 0, LabelFontB = 1, LabelFontC = 2, LabelFontD = 3, LabelFontE = 4 };

// Which kind of map file is drawn, by the first letter of its name.
enum FileKind : int { FkStreet = 0, FkHighwayNet = 1, FkLayer = 2, FkPoint = 3 };

// A queued cased (two-pass) road line.
struct CasedLine {
  int16_t colourWord = 0;  // high byte casing colour code, low byte centre colour code
  int16_t lineStyleCode = 0;
  int16_t cls = 0;
  std::vector<platform::Point> points;
};

// One drawn shape as the renderer drew it, for exports of the drawn geometry (map units).
struct DrawnShape {
  int cls = 0;
  int code = 0;          // the record's feature code
  bool area = false;     // filled polygon
  platform::ColorRef fill;  // area fill, when `area`
  platform::ColorRef line;  // line colour (the pattern colour)
  int lineWidth = 1;     // pixels
  bool cased = false;    // drawn as a cased line
  platform::ColorRef casing;
  int casingWidth = 0;
  int centreWidth = 0;
  platform::ColorRef centre;
  int penStyle = 0;      // 0 solid, 1 dash, 2 dot
  int stage = 0;         // 0 layers, 1 after the layers (cased lines), 2 deferred records
  const std::vector<std::array<int32_t, 2>>* points = nullptr;  // map units
};

// Call points of the render pass, empty until their parts land. Screen coordinates are pixels of
// the drawing area; each hook is optional (an unset hook does nothing).
struct RenderHooks {
  // --- label offers while records draw (labels)
  // A street name along the screen segment (x1, y1) - (x2, y2) of the record drawn.
  std::function<void(const ShortStr& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2)> offerStreetName;
  // A place name (class 16) with its population (negative for special places) at a screen point;
  // the hook applies the place-name rule and queues the label.
  std::function<void(platform::Dc& dc, const ShortStr& text, int32_t population, int32_t x, int32_t y)>
      offerPlaceName;
  // A place label at a screen point (landmark and city texts, "?"-prefixed state names).
  std::function<void(platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y)> queuePlaceLabel;
  // A landmark label: a first character 1..72 is the icon number, 0 marks a name without one.
  std::function<void(const ShortStr& text, int32_t x, int32_t y)> addLandmarkLabel;
  // The route-shield scan of a record name, and a route label (feature code 33) at a screen point.
  std::function<void(const ShortStr& name)> scanRouteShields;
  std::function<void(const ShortStr& text, int32_t x, int32_t y)> classifyRouteNumber;
  // A landmark marker box (negative n: the box with the number printed).
  std::function<void(platform::Dc& dc, int32_t x, int32_t y, int32_t n)> drawNumberBox;
  // The label writer (style and colour as the label passes use them).
  std::function<void(platform::Dc& dc, const ShortStr& text, int32_t x, platform::ColorRef colour, int32_t style,
                     int32_t y)>
      writeLabel;
  // The label gap of the label writer (the fixed names set it to 5 while they draw); returns the
  // previous gap.
  std::function<int32_t(int32_t gap)> setLabelGap;
  // --- label lists and passes (labels)
  // Empties the placed label rectangles (step 4) and the shield, place, landmark and street label
  // lists and the drawn-name set (step 6).
  std::function<void()> clearPlacedLabels;
  std::function<void()> clearLabelLists;
  std::function<void(platform::Dc& dc)> drawStreetNames, drawPlaceLabels, drawLandmarks, drawShields;
  std::function<void(platform::Dc& dc)> frameLabelRects;  // the label-frame debug option
  std::function<void(platform::Dc& dc)> drawMarkCallout;  // the callout of the marked point
  // --- user data (user streets and city labels)
  std::function<void(platform::Dc& dc, int32_t mode)> drawUserCities;   // step 7, mode 0
  std::function<void(platform::Dc& dc, int32_t mode)> drawUserStreets;  // step 12, mode 1
  // --- the route, set by the routing library (the engine does not link it)
  std::function<void(platform::Dc& dc)> drawRoute;  // step 14
  // --- the hover hint
  // The user street drawn through a drawing-area point, asked first: its name and road type code
  // (set by the user-street layer).
  std::function<bool(int32_t x, int32_t y, ShortStr& name, int32_t& roadType)> userStreetAt;
  // From- and to-number of a street record, in either order (set by the search library).
  std::function<void(const void* record, int32_t& from, int32_t& to)> segmentAddressRange;
};

// Times of the phases of the last pass, when `timePhases` is set (seconds).
struct RenderPhaseTimes {
  double setup = 0, layers = 0, userStreets = 0, casedLines = 0, deferred = 0, labels = 0, total = 0;
  // The label passes within `labels`: street names, place labels, landmarks, shields, the fixed
  // names and the callout.
  double streetNames = 0, placeLabels = 0, landmarks = 0, shields = 0, fixedNames = 0, callout = 0;
};

struct RendererState {
  static constexpr int kMaxPolylinePoints = 3300;
  static constexpr int kCasedLinesMax = 5000;
  static constexpr int kDeferredMax = 1000;
  static constexpr int kCodeColorsMax = 100;
  static constexpr int kStatesListMax = 40;

  RendererSettings settings;
  RenderHooks hooks;

  // --- classes
  std::array<uint8_t, 41> ClassOn{};
  std::array<double, 14> ZoomThresholds{};
  double L1 = 0, L2 = 0;  // scales of the two label distances
  // Scale marks S(500), S(250), S(100), S(50), S(25), S(5).
  std::array<double, 6> ScaleMarks{};

  // --- per-pass scale flags
  bool MonoPrint = false;
  bool Finer500 = false, Finer100 = false, Finer50 = false;
  bool NamesMid = false, NamesClose = false, NamesWide = false;
  bool StreetsWide = false;
  bool CoarseCounty = false;
  bool PointState50 = false;
  // The view of the drawing tests: the current view with the test rectangle of the map files.
  TViewRec DrawView;
  int32_t StreetNameTextSize = 9;

  // --- the file being drawn
  int32_t fileKind = FkStreet;
  bool ZFile = false;  // a 'Z' file draws every class
  bool DeferralMode = false;
  bool RecomputeExtents = false;
  int32_t currentId = 0;
  ShortStr fileStateCode;  // 2 characters
  ShortStr fileTitle;      // at most 40
  ShortStr groupName;      // at most 80
  int32_t blockTag = 1;

  // --- the record being drawn
  const void* currentRecord = nullptr;
  int32_t curClass = 0;
  int32_t curCode = 0;
  uint32_t CurFill = 0;
  uint16_t CurStyle = 0;
  int32_t CurPen = 0, CurPen2 = 0;
  int16_t lineStyleCode = 0;
  uint8_t CasingOn = 0, SolidPen = 0;
  bool NameThisRecord = false;
  int32_t colourCode = 0;  // chosen by BeginShape
  int32_t areaCode = 0;
  std::vector<platform::Point> points;  // the point buffer
  platform::Point screenAnchor;
  int32_t CurrentGroup = 0;
  bool segmentToggle = false;
  ShortStr recordName;          // at most 80
  int32_t nameCacheId = 0;
  ShortStr nameCacheText;
  const void* addressRanges = nullptr;  // the last kind-9 record passed

  // --- pens
  bool penCached = false;
  platform::ColorRef cachedColour;
  int32_t cachedCode = 0;
  bool savedPenValid = false;
  platform::Pen savedPen;  // the pen before the cache's first selection
  int64_t PensCreated = 0;  // count, for tests and diagnostics

  // --- lists
  std::vector<CasedLine> casedLines;
  std::vector<const void*> DeferredRecords;
  std::vector<uint32_t> codeColors;  // colour number in bits 24..27, seen mark bit 31, code bits 0..23
  LabelState labels;                 // the label lists, the placed labels and the icon strip

  // --- pass state
  ShortStr StatesList;
  int32_t progressTotal = 0, progressTenth = 0, progressDone = 0;
  std::array<platform::Font, 5> LabelFonts{};  // LabelFontA..LabelFontE by `LabelFontIndex`
  int32_t LabelHeightB = 10, LabelHeightC = 9, LabelHeightE = 12;
  int32_t LabelLineHeight = 10;
  int32_t StreetNameBaseline = 0;
  platform::Font StreetNameFont;  // the street-name font, set with the feature classes
  bool passRunning = false;
  bool timePhases = false;
  RenderPhaseTimes phases;
  ShortStr lastStatus;

  // --- exports of the drawn geometry (unset: nothing is kept)
  std::function<void(const DrawnShape&)> shapeSink;
  int exportStage = 0;
  std::vector<std::array<int32_t, 2>> mapPoints;  // the map points of the shape, while a sink is set

  void reset();
};

RendererState& renderer();

// The renderer's unit: at start the state is reset, every class is on and the street-name font is
// set whenever the feature classes are; at stop the lists are freed.
void RendererUnitStart(Engine& e);
void RendererUnitStop(Engine& e);

}  // namespace mapengine
