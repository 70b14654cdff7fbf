/*
 * Brings the renderer's label part up and down, and serves the loader when it draws around a load.
 * RendererStart resets the shared label state, fetches the icon strip with its mask and calls
 * InstallLabelHooks, which stores the label routines as callbacks in the renderer and the loader;
 * RendererStop drops the state and the loader's callbacks. DrawLoadedFile runs one map file's
 * records through the normal record drawing under temporary settings, while ResetLabelCounts and
 * DrawLoadLabels manage the queues around it.
 */
#include "mapcontrol/engine/labels/rendererstart.h"

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/labels/landmarkicons.h"
#include "mapcontrol/engine/labels/landmarks.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/labels/placelabels.h"
#include "mapcontrol/engine/labels/shields.h"
#include "mapcontrol/engine/labels/streetlabels.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/userdata/streetedit.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

// The mask of the built-in strip, made once with it.
const platform::Bitmap& builtInMask() {
  static const platform::Bitmap mask = IconStripMask(LandmarkIconStrip());
  return mask;
}

}  // namespace

void InstallLabelHooks() {
  RenderHooks& h = renderer().hooks;
  h.offerStreetName = OfferStreetName;
  h.offerPlaceName = OfferPlaceName;
  h.queuePlaceLabel = QueuePlaceLabel;
  h.addLandmarkLabel = AddLandmarkLabel;
  h.scanRouteShields = [](const ShortStr& name) {
    // The record's anchor: the first point of the shape being drawn.
    const RendererState& r = renderer();
    const platform::Point at = r.points.empty() ? r.screenAnchor : r.points.front();
    ScanRouteShields(name, at.x, at.y);
  };
  h.classifyRouteNumber = ClassifyRouteNumber;
  h.drawNumberBox = DrawNumberBox;
  h.writeLabel = WriteLabel;
  h.setLabelGap = SetLabelGap;
  // Clearing the placed rectangles is a separate call: clearLabelLists empties the queues and the
  // drawn names but leaves the rectangles alone.
  h.clearPlacedLabels = [] { labelState().placed.clear(); };
  h.clearLabelLists = [] {
    LabelState& L = labelState();
    L.shields.clear();
    L.places.clear();
    L.landmarks.clear();
    L.streets.clear();
    L.drawnNames.clear();
  };
  h.drawStreetNames = DrawStreetNames;
  h.drawPlaceLabels = DrawPlaceLabels;
  h.drawLandmarks = DrawLandmarks;
  h.drawShields = DrawShields;
  h.frameLabelRects = FrameLabelRects;
  h.drawMarkCallout = DrawMarkCallout;
  // The hover hint asks the user streets first.
  h.userStreetAt = [](int32_t x, int32_t y, ShortStr& name, int32_t& roadType) {
    // The index is 1-based, so 0 or less means no street here. On false neither name nor roadType
    // has been written.
    const int i = FindUserStreetAt(x, y);
    const auto& streets = userStreetState().streets;
    if (i < 1 || i > int(streets.size())) return false;
    name = streets[size_t(i - 1)].name;
    roadType = streets[size_t(i - 1)].roadType;
    return true;
  };
  ViewLoadState& load = viewLoadState();
  load.clearLabelQueues = ResetLabelCounts;
  // Without a context the flush draws nothing; it throws away the queued shields and places.
  load.flushLabelQueues = [] { DrawLoadLabels(nullptr); };
}

void RendererStart(Engine& e) {
  // The unit's own start comes first and the hooks come last, when the lists and icons they work
  // on are in place.
  RendererUnitStart(e);
  LabelState& L = labelState();
  L = LabelState{};
  // Each list gets its full capacity now, so filling it up to its limit during a pass does not
  // reallocate it.
  L.placed.reserve(LabelState::kPlacedMax);
  L.drawnNames.reserve(LabelState::kDrawnNamesMax);
  L.places.reserve(LabelState::kPlaceLabelsMax);
  L.streets.reserve(LabelState::kStreetLabelsMax);
  L.landmarks.reserve(LabelState::kLandmarkLabelsMax);
  L.shields.reserve(LabelState::kShieldsMax);
  L.iconStrip = LandmarkIconStrip();
  L.iconMask = builtInMask();
  // Strip and mask are of use only as a pair, so if either is missing both are emptied, and
  // DrawLandmarkIcon then returns at once.
  if (L.iconStrip.isNull() || L.iconMask.isNull()) {
    NoteError();
    L.iconStrip = {};
    L.iconMask = {};
  }
  InstallLabelHooks();
}

void RendererStop(Engine& e) {
  // Assigning a fresh state drops every queue as well as this state's hold on the two bitmaps.
  labelState() = LabelState{};
  ViewLoadState& load = viewLoadState();
  load.clearLabelQueues = nullptr;
  load.flushLabelQueues = nullptr;
  RendererUnitStop(e);
}

// Places, landmarks, streets and the placed rectangles stay as they are.
void ResetLabelCounts() {
  LabelState& L = labelState();
  L.shields.clear();
  L.drawnNames.clear();
}

void DrawLoadLabels(platform::Dc* dc) {
  LabelState& L = labelState();
  if (!dc) {
    L.shields.clear();
    L.places.clear();
    return;
  }
  // Both passes empty their own list, so nothing needs clearing here. Place labels come second and
  // therefore lie over the shields.
  DrawShields(*dc);
  DrawPlaceLabels(*dc);
}

void DrawLoadedFile(platform::Dc& dc, int file) {
  MapFiles& files = mapFiles();
  // A number out of range or a file that cannot be selected returns before any renderer state has
  // changed.
  if (file < 1 || file > files.count() || !files.SelectMapFile(file)) return;
  RendererState& r = renderer();
  LabelState& L = labelState();
  // Leftovers of an earlier pass must not mix with this file's records; queued shields are kept.
  L.places.clear();
  ClearCasedLines();
  L.landmarks.clear();
  L.streets.clear();
  r.fileKind = FkStreet;
  r.ZFile = false;
  // Deferral is off for this loop only; the caller's setting returns after the cased lines are
  // drawn.
  const bool deferral = r.DeferralMode;
  r.DeferralMode = false;
  r.SolidPen = 0;
  ApplyLayerFlags();
  // These two classes are switched on after ApplyLayerFlags, so that its result cannot turn them
  // off again.
  r.ClassOn[19] = r.ClassOn[23] = 1;
  // The records are culled against the view as it is now.
  r.DrawView = CurView();
  files.ViewTestRect(r.DrawView.Left, r.DrawView.Bottom, r.DrawView.Right, r.DrawView.Top);
  const RecordStore& store = engine().records;
  const int32_t last = store.RecordLastId;
  for (int32_t id = 1; id <= last; ++id) {
    const auto* rec = static_cast<const uint8_t*>(store.RecordById(id));
    // Types 0, 3, 5, 6, 8 and 9 are passed over, as are ids without a record.
    if (rec && (rec[0] == 1 || rec[0] == 2 || rec[0] == 4 || rec[0] == 7 || rec[0] >= 10)) {
      r.currentId = id;
      DrawDisplayRecord(dc, rec);
    }
    // Ticks at ids 1024, 2048 and so on, whether or not those ids hold a drawable record.
    if ((id & 1023) == 0) LoopTick();
  }
  // The loop may leave cased lines waiting, so they are drawn before the pens are released.
  DrawCasedLines(dc);
  r.DeferralMode = deferral;
  ReleasePenCache(dc);
}

}  // namespace mapengine
