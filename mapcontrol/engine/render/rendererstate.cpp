#include "mapcontrol/engine/render/rendererstate.h"

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"

namespace mapengine {
namespace {

// The street-name font: height -IMAX in the third face; the renderer's part of setting the
// feature classes.
void setStreetNameFont() {
  RendererState& r = renderer();
  platform::Font f;
  f.height = -mapSettings().LabelMax;
  f.face = r.settings.FaceName3;
  r.StreetNameFont = f;
}

}  // namespace

void RendererState::reset() {
  // Settings and hooks belong to the control and the layers that fill them: a reset of the pass state
  // keeps them; a new engine starts from a fresh object (Engine::resetState).
  ClassOn.fill(1);
  ZoomThresholds.fill(0);
  L1 = L2 = 0;
  ScaleMarks.fill(0);
  MonoPrint = Finer500 = Finer100 = Finer50 = false;
  NamesMid = NamesClose = NamesWide = StreetsWide = CoarseCounty = PointState50 = false;
  DrawView = TViewRec{};
  StreetNameTextSize = 9;
  fileKind = FkStreet;
  ZFile = DeferralMode = RecomputeExtents = false;
  currentId = 0;
  fileStateCode.clear();
  fileTitle.clear();
  groupName.clear();
  blockTag = 1;
  currentRecord = nullptr;
  curClass = curCode = 0;
  CurFill = 0;
  CurStyle = 0;
  CurPen = CurPen2 = 0;
  lineStyleCode = 0;
  CasingOn = SolidPen = 0;
  NameThisRecord = false;
  colourCode = areaCode = 0;
  points.clear();
  points.reserve(kMaxPolylinePoints + 2);
  screenAnchor = {};
  CurrentGroup = 0;
  segmentToggle = false;
  recordName.clear();
  nameCacheId = 0;
  nameCacheText.clear();
  addressRanges = nullptr;
  penCached = savedPenValid = false;
  cachedCode = 0;
  PensCreated = 0;
  casedLines.clear();
  DeferredRecords.clear();
  codeColors.clear();
  StatesList.clear();
  progressTotal = progressTenth = progressDone = 0;
  LabelFonts = {};
  LabelHeightB = 10;
  LabelHeightC = 9;
  LabelHeightE = 12;
  LabelLineHeight = 10;
  StreetNameBaseline = 0;
  passRunning = false;
  phases = {};
  lastStatus.clear();
  mapPoints.clear();
}

RendererState& renderer() { return engine().renderer(); }

void RendererUnitStart(Engine&) {
  TraceLine("I.x");
  RendererState& r = renderer();
  r.reset();
  r.casedLines.reserve(256);
  r.DeferredRecords.reserve(RendererState::kDeferredMax);
  featureClasses().onInitFeatureClasses = setStreetNameFont;
  InitFeatureClasses();
}

void RendererUnitStop(Engine&) {
  RendererState& r = renderer();
  r.reset();
  r.casedLines.shrink_to_fit();
  r.DeferredRecords.shrink_to_fit();
  r.points.shrink_to_fit();
  featureClasses().onInitFeatureClasses = nullptr;
  TraceLine("f.x");
}

}  // namespace mapengine
