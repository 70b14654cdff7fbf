/*
 * Draws a whole map picture onto a device context, back to front: file layers, user streets, cased
 * roads, the route, deferred records and then labels. DrawMap is the driver, and most other
 * functions here are its steps, passing results to one another through the shared state behind
 * renderer() and renderState(). For each file in view it selects the file, sets the per-file flags
 * and walks the record ids, while cased lines and deferred records collect in queues that are
 * drawn after the layers. Class visibility, class styles and shading switches are changed only for
 * the pass: they are saved early and put back at its end, so steps between those points must not
 * return early.
 */
#include "mapcontrol/engine/render/renderpass.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The thirteen fixed geographic names: position in microdegrees (map units x 64) and text, whose
// first character may be the label writer's alignment character.
struct FixedName {
  int32_t lon, lat;
  const char* text;
};
constexpr FixedName kFixedNames[13] = {
    {-105250000, 40000000, "^UNITED STATES"}, {-105250000, 52000000, "^CANADA"},
    {-104300000, 26330000, "^MEXICO"},        {-144300000, 56075000, "^Gulf of Alaska"},
    {-85696000, 59237000, "^Hudson Bay"},     {-88200000, 25200000, "^Gulf of Mexico"},
    {-125000000, 39000000, "\"Pacific Ocean"}, {-79000000, 31000000, "Atlantic Ocean"},
    {-69390000, 41337400, "Cape Cod"},        {-74626500, 35008700, "Cape Hatteras"},
    {-79868700, 28603700, "Cape Canaveral"},  {-125142200, 48428700, "\"Cape Flattery"},
    {-125046000, 40117500, "\"Cape Mendocino"},
};

// Both scales must be finite and above zero, so a negative scale also counts as not drawable.
bool scaleDrawable() {
  const TViewRec& v = CurView();
  return std::isfinite(v.ScaleX) && std::isfinite(v.ScaleY) && v.ScaleX > 0 && v.ScaleY > 0;
}

// Each corner is converted on its own and the four are joined in a ring, so on a turned map the
// frame turns with the file instead of becoming an upright box.
void frameFileExtents(Dc& dc) {
  const platform::Pen old = dc.selectStockPen(platform::StockObject::BlackPen);
  MapFiles& files = mapFiles();
  for (int i = 1; i <= files.count(); ++i) {
    const auto& e = files.entry(i).extent;
    // An entry whose third and fourth extent values are both zero is treated as having no extent
    // and gets no frame.
    if (e[2] == 0 && e[3] == 0) continue;
    int32_t x[4], y[4];
    const MapUnit cx[4] = {e[0], e[2], e[2], e[0]}, cy[4] = {e[3], e[3], e[1], e[1]};
    for (int k = 0; k < 4; ++k) WorldToScreen(cx[k], cy[k], x[k], y[k]);
    for (int k = 0; k < 4; ++k) DrawClippedLine(dc, x[k], y[k], x[(k + 1) % 4], y[(k + 1) % 4]);
  }
  dc.selectPen(old);
}

}  // namespace

int32_t FileKindOf(const ShortStr& name) {
  switch (name.at1(1)) {
    case 'G': return FkHighwayNet;
    case 'H':
    case 'M':
    case 'Q':
    case 'U': return FkLayer;
    case 'P': return FkPoint;
    default: return FkStreet;
  }
}

// A lower number is drawn earlier and so ends up underneath. The flag test comes first: a 'P' file
// whose flags equal MfLocked gets 10, not 0. For 'M' files characters 6 and 7 decide, so "94"
// there gives 4 and "95" gives 14, while other pairs fall to 100 together with the names that have
// no case of their own.
int32_t LayerPriority(const TMapFileRec& file) {
  if (file.flags == MfLocked) return 10;
  const ShortStr& n = file.name;
  switch (n.at1(1)) {
    case 'P': return 0;
    case 'M': {
      const char a = n.at1(6), b = n.at1(7);
      if (a == '9') {
        switch (b) {
          case '3': return 1;
          case '8': return 2;
          case '4': return 4;
          case '7': return 6;
          case '5': return 14;
          default: break;
        }
      }
      return 100;
    }
    case 'Y': return 5;
    case 'U': return 7;
    case 'G': return 15;
    case 'Z': return 16;
    default: return 100;
  }
}

// Returns 1-based file numbers. File 1 stays first whatever its priority, because sorting starts
// at position 2; slot 0 is only padding and is erased. The exchange sort does not keep the order
// of equal files: with priorities 100, 100, 5 for files 2, 3, 4 the result is 1, 4, 3, 2. With no
// files the result is empty.
std::vector<int> DrawingOrder() {
  MapFiles& files = mapFiles();
  const int count = files.count();
  std::vector<int> order(size_t(count) + 1);
  for (int i = 1; i <= count; ++i) order[size_t(i)] = i;
  auto prio = [&](int position) { return LayerPriority(files.entry(order[size_t(position)])); };
  for (int i = 2; i <= count - 1; ++i)
    for (int j = i + 1; j <= count; ++j)
      if (prio(i) > prio(j)) std::swap(order[size_t(i)], order[size_t(j)]);
  order.erase(order.begin());
  return order;
}

void NoteMapRotation() { mapFiles().rotated = CurrentTransform().MapRotated; }

// The transform is prepared first, since the rotation flag is copied from it. A larger scale means
// a closer view, and the comparisons are strict, so a scale exactly at a mark does not yet count
// as finer.
void PrepareDraw() {
  RendererState& r = renderer();
  r.StreetNameTextSize = mapSettings().LabelMax;
  PrepareViewTransform();
  NoteMapRotation();
  const double s = CurView().ScaleX;
  r.Finer100 = s > ScaleForMiles(100);
  r.Finer50 = s > ScaleForMiles(50);
  r.Finer500 = s > ScaleForMiles(500);
  RenderState& rs = renderState();
  rs.TickSpacing = 9;
  rs.TickHalfLength = 9 / 3;
  SetupClassStyles();
}

// Returns false once 1000 records are held, leaving the record to the caller. Only the pointer is
// kept, so the record must stay in memory until DrawDeferredRecords has run.
bool DeferRecord(const void* record) {
  auto& list = renderer().DeferredRecords;
  if (int(list.size()) >= RendererState::kDeferredMax) return false;
  list.push_back(record);
  return true;
}

void DrawDeferredRecords(Dc& dc) {
  RendererState& r = renderer();
  // Deferral goes off before the loop: a record deferred again would be appended to the list being
  // walked and could invalidate the loop's iterators.
  r.DeferralMode = false;
  r.ZFile = false;
  r.CurrentGroup = 0;
  for (const void* rec : r.DeferredRecords) DrawDisplayRecord(dc, rec);
}

// Handles one record and returns the next id, also when there is no record at this id. A name
// reference sets the group for the records after it until a separator, a box or another name
// reference: reference 7, line, box, line draws the first line in group 7 and the second in group
// 0.
int32_t DrawRecordAt(Dc& dc, int32_t id) {
  RendererState& r = renderer();
  const auto* rec = static_cast<const uint8_t*>(engine().records.RecordById(id));
  if (!rec) return id + 1;
  switch (rec[0]) {
    case RkPoint:
    case RkText: break;
    case RkSeparator:
    case RkBox: r.CurrentGroup = 0; break;
    case RkNameRef: r.CurrentGroup = reinterpret_cast<const TNameRefRecord*>(rec)->textId; break;
    default:
      r.currentId = id;
      DrawDisplayRecord(dc, rec);
      break;
  }
  return id + 1;
}

// Expects the file to be selected already, because the records are read through the engine by id
// alone.
void DrawFileRecords(Dc& dc, int file) {
  if (!mapSettings().Mainlay) return;
  RendererState& r = renderer();
  Engine& e = engine();
  // Per-file state: names are ids of this file.
  r.fileStateCode.clear();
  r.fileTitle.clear();
  r.groupName.clear();
  r.CurrentGroup = 0;
  r.nameCacheId = 0;
  r.nameCacheText.clear();
  r.addressRanges = nullptr;
  const int32_t last = e.records.RecordLastId;
  try {
    // File 1 hands each record straight to DrawDisplayRecord, without the group tracking of
    // DrawRecordAt, and calls LoopTick at ids 128, 256 and so on.
    if (file == 1) {
      for (int32_t id = 1; id <= last; ++id) {
        DrawDisplayRecord(dc, e.records.RecordById(id));
        if ((id & 127) == 0) LoopTick();
      }
    } else {
      for (int32_t id = 1; id <= last;) id = DrawRecordAt(dc, id);
    }
  } catch (...) {
    // A failure gives up the rest of this file only; the pass continues with the next file and
    // still reaches the steps that restore its saved state.
    NoteFailure();
  }
  ReportProgress(r.progressDone + last);
}

// The factor scales fonts A, B, C and E; at 0.75 the 12 of font E becomes 9. Font D keeps its
// height of 10. Fonts get negative heights, while the LabelHeight fields keep the positive values.
void SetupLabelFonts(double factor) {
  RendererState& r = renderer();
  const RendererSettings& st = r.settings;
  auto sized = [&](double points) { return SafeRound(points * factor); };
  auto font = [](int height, int weight, const std::string& face) {
    platform::Font f;
    f.height = -height;
    f.weight = weight;
    f.face = face;
    return f;
  };
  const int smallWeight = st.FontStyle.find('B') != std::string::npos ? 700 : 400;
  const int hB = sized(10), hC = sized(9), hE = sized(12);
  r.LabelFonts[LabelFontA] = font(sized(11), 700, st.FaceName1);
  r.LabelFonts[LabelFontB] = font(hB, 400, st.FaceName1);
  r.LabelFonts[LabelFontC] = font(hC, smallWeight, st.FaceName2);
  r.LabelFonts[LabelFontD] = font(10, smallWeight, st.FaceName2);
  r.LabelFonts[LabelFontE] = font(hE, 700, st.FaceName1);
  r.LabelHeightB = hB;
  r.LabelHeightC = hC;
  r.LabelHeightE = hE;
}

void ReportProgress(int32_t done) {
  if (MapHost* host = engine().MapObject()) host->doStatus(done, renderer().progressTotal);
}

// Only 'Y' files add a state, found from the two characters before the first dot: in "YAB06.DAT"
// the dot is at 6, end is 5, from is 3 and the code is "06". Without a dot the last two characters
// are used. An abbreviation already in the list is not added twice.
void AddFileState(int file) {
  MapFiles& files = mapFiles();
  if (file < 1 || file > files.count()) return;
  const ShortStr& name = files.entry(file).name;
  if (name.at1(1) != 'Y') return;
  const int dot = PosOf(name, ".");
  const int end = dot > 0 ? dot - 1 : name.size();  // characters before the first '.'
  const int from = std::max(0, end - 2);
  const ShortStr code(name.view().substr(size_t(from), size_t(end - from)));
  const ShortStr abbr = StateAbbrOfFips(code);
  RendererState& r = renderer();
  if (!abbr.empty() && PosOf(r.StatesList, abbr.view()) > 0) return;
  r.StatesList += ' ';
  r.StatesList += abbr;
  r.StatesList.cut(RendererState::kStatesListMax);
}

void DrawFixedNames(Dc& dc) {
  RendererState& r = renderer();
  if (!r.hooks.writeLabel) return;
  const RenderState& rs = renderState();
  // A fresh regular, upright font of the second face at the small label height stands in for
  // the small label font while the names are written.
  const platform::Font savedFont = r.LabelFonts[LabelFontC];
  platform::Font f;
  f.height = savedFont.height;
  f.face = r.settings.FaceName2;
  r.LabelFonts[LabelFontC] = f;
  const int32_t savedGap = r.hooks.setLabelGap ? r.hooks.setLabelGap(5) : 0;
  for (int i = 0; i < 13; ++i) {
    const FixedName& n = kFixedNames[i];
    // Division by 64 turns microdegrees into map units and truncates toward zero: -105250000
    // becomes -1644531.
    const MapUnit x = n.lon / 64, y = n.lat / 64;
    if (!InDrawView(x, y)) continue;
    // The capes, from index 8 on, appear only closer than the 100-mile mark, and "UNITED STATES"
    // disappears closer than the 500-mile mark.
    if (i >= 8 && !r.Finer100) continue;
    if (i == 0 && r.Finer500) continue;
    ShortStr text(n.text);
    // The alignment character is split off before spacing so that it stays first; one character
    // plus at most 79 keeps the text within 80.
    if (i <= 2) text = ShortStr(text.view().substr(0, 1)) + SpaceOut(ShortStr(text.view().substr(1))).cutTo(79);
    int32_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    r.hooks.writeLabel(dc, text, sx, rs.BasicColors[0], i <= 2 ? 1 : 17, sy);
  }
  if (r.hooks.setLabelGap) r.hooks.setLabelGap(savedGap);
  r.LabelFonts[LabelFontC] = savedFont;
}

void DrawMap(Dc& dc, int16_t mode) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  MapSettings& s = mapSettings();
  MapFiles& files = mapFiles();
  const RenderHooks& h = r.hooks;
  const bool printing = rs.options.Printing;
  const bool labels = r.settings.LabelsOn;
  const Clock::time_point start = Clock::now();
  Clock::time_point mark = start;
  // Stores the time since the previous mark and moves the mark on, so successive phases do not
  // overlap.
  auto phase = [&](double& into) {
    if (!r.timePhases) return;
    const Clock::time_point now = Clock::now();
    into = std::chrono::duration<double>(now - mark).count();
    mark = now;
  };
  r.phases = {};
  r.passRunning = true;

  // 1
  rs.TickPhase = 0;
  r.blockTag = 1;
  ClearCodeColorMarks();
  r.DeferralMode = true;
  r.exportStage = 0;
  // 2
  const bool mcd = s.McdShading, place = s.PlaceShading, county = s.CountyShading, state = s.StateShading;
  // A loaded and enabled underlay, or printing without shading, turns all four shadings off for
  // this pass; the entry values were copied just above and return in step 24.
  if ((r.settings.UnderlayLoaded && s.Underlay) || (printing && !rs.options.PrintShading))
    s.McdShading = s.PlaceShading = s.CountyShading = s.StateShading = false;
  // 3
  if (printing) TraceLine("-- Begin " + std::to_string(mode));
  // 4
  if (labels && h.clearPlacedLabels) h.clearPlacedLabels();
  r.DeferredRecords.clear();
  // 5
  SetupLabelFonts(printing ? 0.75 : 1.0);
  ReportProgress(1);
  SetLineMode(LmScreen);
  rs.PatternColor = rs.BasicColors[15];
  // 6
  const std::array<uint8_t, 41> savedOn = r.ClassOn;
  // A full copy, not a reference, taken before PrepareDraw and the file loop set up styles.
  const std::array<ClassStyle, 256> savedStyles = featureClasses().ClassStyles;
  ComputeZoomThresholds();
  r.fileKind = FkStreet;
  r.ZFile = false;
  PrepareDraw();
  if (labels && h.clearLabelLists) h.clearLabelLists();
  ClearCasedLines();
  r.progressDone = 0;
  // A pen still cached may belong to another context, so it is dropped without selecting anything
  // into this one.
  ForgetPenCache();
  // 7
  dc.setRop2(platform::Rop2::CopyPen);
  {
    const platform::Font old = dc.selectFont(r.LabelFonts[LabelFontE]);
    (void)dc.textMetrics();
    r.LabelLineHeight = 10;
    dc.selectFont(r.StreetNameFont);
    const platform::TextMetrics tm = dc.textMetrics();
    // Ascent without internal leading: 12 and 3 would give 9.
    r.StreetNameBaseline = tm.ascent - tm.internalLeading;
    dc.selectFont(old);
  }
  if (labels && h.drawUserCities) h.drawUserCities(dc, 0);
  // 8
  int64_t total = 0;
  // Summed in 64 bits and capped afterwards, so many large files cannot overflow. A tenth is added
  // on top: 5000 records give a total of 5500, which leaves room after the last layer.
  for (int i = 1; i <= files.count(); ++i) total += files.entry(i).lastId;
  r.progressTenth = int32_t(std::min<int64_t>(total / 10, INT32_MAX));
  r.progressTotal = int32_t(std::min<int64_t>(total + r.progressTenth, INT32_MAX));
  phase(r.phases.setup);
  // A zero or non-finite scale has no screen positions: nothing of the map is drawn.
  const bool drawable = scaleDrawable();
  // 9
  const std::vector<int> order = drawable ? DrawingOrder() : std::vector<int>{};
  // 10
  r.StatesList.clear();
  if (printing) TraceLine("pc");
  // 11
  for (int n : order) {
    // The view test comes first, so files out of view are never selected; a file that cannot be
    // selected is skipped.
    if (!files.MapFileInView(n) || !files.SelectMapFile(n)) continue;
    AddFileState(n);
    const ShortStr& name = files.entry(n).name;
    r.fileKind = FileKindOf(name);
    // A 'Z' file draws every class, for itself only.
    r.ZFile = name.at1(1) == 'Z';
    // PrepareDraw ran this with ZFile off; it runs again here once the kind and ZFile of this file
    // are set.
    SetupClassStyles();
    DrawFileRecords(dc, n);
    r.progressDone += files.entry(n).lastId;
    ReleasePenCache(dc);
  }
  r.ZFile = false;
  phase(r.phases.layers);
  // 12
  if (drawable && h.drawUserStreets) h.drawUserStreets(dc, 1);
  phase(r.phases.userStreets);
  // 13
  r.exportStage = 1;
  // Waiting until all layers are drawn lets roads from different files share the same two passes,
  // above the user streets and below the route.
  if (drawable) DrawCasedLines(dc);
  // Runs even when nothing was drawable, so no queued line is carried into a later pass.
  ClearCasedLines();
  if (labels && rs.options.LabelFrameDebug && h.frameLabelRects) h.frameLabelRects(dc);
  phase(r.phases.casedLines);
  // 14
  if (drawable && h.drawRoute) h.drawRoute(dc);
  // 15
  r.exportStage = 2;
  if (drawable) DrawDeferredRecords(dc);
  r.DeferredRecords.clear();
  r.DeferralMode = false;
  phase(r.phases.deferred);
  // 16
  ReleasePenCache(dc);
  dc.setTextColour(rs.BasicColors[0]);
  // 17
  auto labelPhase = [&](double& into, const std::function<void(Dc&)>& pass) {
    // Uses its own start time and leaves the mark alone, so the labels phase below still covers
    // all label passes together.
    const Clock::time_point t = Clock::now();
    if (pass) pass(dc);
    if (r.timePhases) into = secondsSince(t);
  };
  if (labels && drawable) {
    labelPhase(r.phases.streetNames, h.drawStreetNames);
    labelPhase(r.phases.placeLabels, h.drawPlaceLabels);
    labelPhase(r.phases.landmarks, h.drawLandmarks);
    labelPhase(r.phases.shields, h.drawShields);
  }
  // 18
  if (drawable && rs.options.FileFrameDebug) frameFileExtents(dc);
  // 19
  if (labels && drawable) labelPhase(r.phases.fixedNames, [](Dc& d) { DrawFixedNames(d); });
  // 20
  if (labels && drawable) labelPhase(r.phases.callout, h.drawMarkCallout);
  phase(r.phases.labels);
  // 21
  ReportProgress(0);
  r.RecomputeExtents = false;
  // 22
  r.ClassOn = savedOn;
  featureClasses().ClassStyles = savedStyles;
  dc.setRop2(platform::Rop2::CopyPen);
  // 23
  ShortStr status = "Done";
  // The prefix has 8 characters and the list at most 40, which gives the limit of 48.
  if (!r.StatesList.empty()) status = (ShortStr("States: ") + r.StatesList).cutTo(48);
  r.lastStatus = status;
  ShowStatusText(status.view());
  // 24
  s.McdShading = mcd;
  s.PlaceShading = place;
  s.CountyShading = county;
  s.StateShading = state;
  DropUnseenCodeColors();
  // 25
  if (printing) TraceLine("-- Print End");
  r.passRunning = false;
  r.phases.total = secondsSince(start);
}

}  // namespace mapengine
