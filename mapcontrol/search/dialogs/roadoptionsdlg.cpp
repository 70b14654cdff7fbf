/*
 * Edits the route settings on three tab pages and paints a small sample map with the current route
 * band. Opening the dialog copies the settings into the controls, and OkClick copies them back,
 * noting whether a report option or column differs from before. The band's colour, its pattern and
 * the first column are written to the shared settings as soon as they change, because the sample
 * and the pattern strip are drawn from those settings. ShowRoadOptions wraps the modal run in a
 * stored view, which it keeps or restores according to the result.
 */
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"

#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routedraw.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tpedit.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/window.h"

namespace mapsearch {

using platform::ControlKind;
using mapcontrol::TPEdit;

// Row i of this table belongs to element i + 1 of RoadSpeed and RoadPriority, so the order here
// has to match the settings.
const char* const TRdDlg::kClassRows[5] = {"Interstates: (Restricted Access) ", "Major Highways:", "Secondary Highways:",
                                           "Minor Roads:", "Trails, other:"};
// Name i labels the check box for RouteColumns[i + 1]: "Leg" is column 1 and "Position" column 9.
// The tenth name is empty and its box is created hidden.
const char* const TRdDlg::kColumnNames[10] = {"Leg",   "Type",    "Directions", "Name/Place", "Time",
                                              "Miles", "Speed", "Bearing",    "Position",   ""};

namespace {

constexpr int kSampleW = 180, kSampleH = 120;

platform::DialogTemplate roadTemplate() {
  FormLayout f(2405, "Road Options", 380, 318);
  f.add(TRdDlg::TabControl1, ControlKind::Tab, "", 6, 6, 368, 24);
  // Speed/Priorities.
  f.add(TRdDlg::LbPriority, ControlKind::Static, "Priority", 206, 38, 70, 14)
      .add(TRdDlg::LbSpeed, ControlKind::Static, "Speed (mph)", 286, 38, 80, 14);
  // The three controls of a row are found again as base id plus i, so the id ranges starting at
  // Pb1, Pe1 and ClassLabel1 each need five free values. Rows are 30 apart, from 56 to 176, which
  // leaves 210 for the turn factor.
  for (int i = 0; i < 5; ++i) {
    const int y = 56 + 30 * i;
    f.add(TRdDlg::ClassLabel1 + i, ControlKind::Static, TRdDlg::kClassRows[i], 14, y + 3, 190, 14)
        .add(TRdDlg::Pb1 + i, ControlKind::Custom, "TPEdit", 206, y, 70, 22)
        .add(TRdDlg::Pe1 + i, ControlKind::Custom, "TPEdit", 286, y, 80, 22);
  }
  f.add(TRdDlg::LbTurn, ControlKind::Static, "Turn Factor", 14, 213, 190, 14)
      .add(TRdDlg::PEdit1, ControlKind::Custom, "TPEdit", 206, 210, 70, 22)
      .add(TRdDlg::BtDefault, ControlKind::PushButton, "Default", 286, 208, 80, 25);
  // Route Highlight.
  f.add(TRdDlg::LbColour, ControlKind::Static, "Colour", 14, 38, 160, 14)
      .add(TRdDlg::Clrbox1, ControlKind::Custom, "Tclrbox", 14, 56, 160, 60)
      .add(TRdDlg::LbPattern, ControlKind::Static, "Pattern", 14, 124, 160, 14)
      .add(TRdDlg::BmpBut1, ControlKind::Custom, "TBmpBut", 14, 140, 160, 64)
      .add(TRdDlg::LbSample, ControlKind::Static, "Sample Map", 186, 38, 180, 14)
      .add(TRdDlg::Sample, ControlKind::Static, "", 186, 56, kSampleW, kSampleH);
  // Report Options.
  f.add(TRdDlg::CbAltNames, ControlKind::CheckBox, "Display Alternate Street Names.", 14, 38, 240, 20)
      .add(TRdDlg::CbZoomRoute, ControlKind::CheckBox, "Resize View to Show Route.", 14, 58, 240, 20)
      .add(TRdDlg::GbCompass, ControlKind::GroupBox, "", 14, 80, 112, 60)
      .add(TRdDlg::RbBearing, ControlKind::RadioButton, "Bearing", 22, 94, 96, 20, platform::kStyleGroup)
      .add(TRdDlg::RbDegrees, ControlKind::RadioButton, "Degrees", 22, 114, 96, 20)
      .add(TRdDlg::GbUnits, ControlKind::GroupBox, "", 134, 80, 112, 60)
      .add(TRdDlg::RbMiles, ControlKind::RadioButton, "Miles", 142, 94, 96, 20, platform::kStyleGroup)
      .add(TRdDlg::RbKm, ControlKind::RadioButton, "Kilometers", 142, 114, 96, 20)
      .add(TRdDlg::GbTotals, ControlKind::GroupBox, "", 254, 80, 112, 60)
      .add(TRdDlg::RbTotals, ControlKind::RadioButton, "Totals", 262, 94, 96, 20, platform::kStyleGroup)
      .add(TRdDlg::RbDifference, ControlKind::RadioButton, "Difference", 262, 114, 96, 20)
      .add(TRdDlg::GbHeader, ControlKind::GroupBox, "Header Info", 14, 146, 352, 96);
  // Three boxes to a row: i = 4 falls in column 1 of row 1, at x = 136 and y = 182.
  for (int i = 0; i < 10; ++i)
    f.add(TRdDlg::CbColumn1 + i, ControlKind::CheckBox, TRdDlg::kColumnNames[i], 22 + (i % 3) * 114, 162 + (i / 3) * 20,
          110, 20, i == 9 ? platform::kStyleHidden : platform::kStyleNone);
  f.add(TRdDlg::BtOk, ControlKind::PushButton, "Ok", 206, 282, 80, 25, platform::kStyleDefault)
      .add(TRdDlg::BtCancel, ControlKind::PushButton, "Cancel", 294, 282, 80, 25);
  return f.done();
}

// The pattern strip of the highlight buttons: each cell the band's pattern in the band colour.
platform::Bitmap patternStrip(int cellW, int cellH) {
  // Four cells side by side, one for each pattern. The colour is read from the settings at this
  // moment, so a strip made earlier has to be built again after a colour change.
  platform::Bitmap strip = platform::Bitmap::create(cellW * 4, cellH, platform::Bitmap::Format::Rgb32);
  const platform::ColorRef colour(routeSettings().HighlightColor);
  for (int k = 0; k < 4; ++k) {
    const auto& words = kHighlightPatterns[size_t(k)];
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        // A pattern is 8 by 8 pixels, held in two 32-bit words of four rows each, lowest byte
        // first, with the high bit as the leftmost pixel. For x = 3, y = 6 this takes word 1,
        // shifts it by 16 and tests 0x10.
        const uint32_t word = words[size_t((y % 8) / 4)];
        const uint8_t row = uint8_t(word >> (8 * (y % 4)));
        const bool on = row & (0x80 >> (x % 8));
        strip.setPixel(k * cellW + x, y, on ? colour : platform::ColorRef::rgb(192, 192, 192));
      }
  }
  return strip;
}

// A window that paints the sample map.
class SampleBox : public platform::Window {
 public:
  using Window::Window;

 protected:
  // The map is drawn afresh from the settings at each paint, so the change handlers need no more
  // than update() to bring a new colour or pattern into view.
  void onPaint(platform::Dc& dc, const QRegion&) override {
    const platform::Bitmap picture = TRdDlg::SampleMap(width(), height());
    platform::PainterDc source(picture.image());
    dc.bitBlt(0, 0, width(), height(), source, 0, 0, platform::BlitOp::SrcCopy);
  }
};

TPEdit* pedit(const platform::Dialog& d, int id) { return widgetOf<TPEdit>(d, id); }

// A null edit is skipped, which lets callers pass the result of pedit straight in.
void setUpEdit(TPEdit* e, double step, double max) {
  if (!e) return;
  e->setMargin(0);
  e->setInt(true);
  e->setUpdn(true);
  e->setButton(true);
  e->setInc(step);
  e->setMinVal(0);
  e->setMaxVal(max);
}

}  // namespace

platform::Bitmap TRdDlg::SampleMap(int width, int height) {
  platform::Bitmap bmp = platform::Bitmap::create(std::max(1, width), std::max(1, height), platform::Bitmap::Format::Rgb32);
  platform::PainterDc dc(bmp.image());
  using platform::ColorRef;
  // Our own small town: blocks on a grid, a river along the bottom, a park.
  dc.fillRect({0, 0, width, height}, platform::Brush::solid(ColorRef::rgb(242, 238, 228)));
  dc.fillRect({width * 5 / 8, height / 8, width * 7 / 8, height * 3 / 8}, platform::Brush::solid(ColorRef::rgb(190, 225, 170)));
  // Without a pen the river polygon gets no outline; its last two points close it along the bottom
  // edge.
  dc.selectPen(platform::Pen::null());
  dc.selectBrush(platform::Brush::solid(ColorRef::rgb(150, 190, 240)));
  const platform::Point river[] = {{0, height * 5 / 6}, {width / 3, height * 3 / 4}, {width * 2 / 3, height * 7 / 8},
                                   {width, height * 4 / 5}, {width, height}, {0, height}};
  dc.polygon(river, 6);
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, ColorRef::rgb(160, 160, 160)));
  for (int x = width / 10; x < width; x += width / 6) {
    dc.moveTo(x, 0);
    dc.lineTo(x, height * 3 / 4);
  }
  for (int y = height / 8; y < height * 3 / 4; y += height / 5) {
    dc.moveTo(0, y);
    dc.lineTo(width, y);
  }
  // The band through six fixed points, the start (red) and the finish (green).
  const platform::Point p[6] = {{width / 10, height * 2 / 3}, {width / 4, height * 2 / 3}, {width / 4, height / 3},
                                {width / 2, height / 3},       {width / 2, height / 6},     {width * 9 / 10, height / 6}};
  // Drawing the band works through shared route drawing state. The patterns are prepared and the
  // arrow phase is zeroed before the first segment, so the sample starts from the same state each
  // time. At 180 by 120 the band runs (18,80), (45,80), (45,40), (90,40), (90,20), (162,20).
  MakeHighlightPatterns();
  routeDrawState().ArrowPhase = 0;
  for (int i = 1; i < 6; ++i) DrawRouteSegment(dc, p[i - 1], p[i], 20);
  // The markers come after the segments so that they lie on top of the band's ends.
  DrawMarkerAt(dc, p[0].x, p[0].y, 1, ColorRef::rgb(255, 0, 0));
  DrawMarkerAt(dc, p[5].x, p[5].y, 1, ColorRef::rgb(0, 128, 0));
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  // The null brush keeps the frame rectangle from filling over the finished map.
  dc.selectBrush(platform::Brush::null());
  dc.rectangle(0, 0, width, height);
  // Ends painting on the bitmap's image before the bitmap is handed out.
  dc.finish();
  return bmp;
}

TRdDlg::TRdDlg(QWidget* owner) : platform::Dialog(roadTemplate(), owner) {
  std::vector<int> speed = {LbPriority, LbSpeed, LbTurn, PEdit1, BtDefault};
  for (int i = 0; i < 5; ++i) speed.insert(speed.end(), {ClassLabel1 + i, Pb1 + i, Pe1 + i});
  pages_.addPage(speed);
  pages_.addPage({LbColour, Clrbox1, LbPattern, BmpBut1, LbSample, Sample});
  std::vector<int> report = {CbAltNames, CbZoomRoute, GbCompass, RbBearing, RbDegrees, GbUnits, RbMiles, RbKm,
                             GbTotals, RbTotals, RbDifference, GbHeader};
  // Nine columns, not ten: the hidden tenth box stays out of the page list, so switching to this
  // page does not bring it up.
  for (int i = 0; i < 9; ++i) report.push_back(CbColumn1 + i);
  pages_.addPage(report);
  addCommand(TabControl1, [this] { pages_.show(*this, item(TabControl1).curSel()); }, platform::Notify::SelectionChanged);
  addCommand(BtOk, [this] { OkClick(); });
  addCommand(BtCancel, [this] { endDialog(2); });
  // Fills the edits with the preset values in class order, 65 and 5 for interstates down to 5 and
  // 1 for trails. The settings change only when OK is pressed, so Cancel still discards the
  // presets. The turn factor is left as it is.
  addCommand(BtDefault, [this] {
    static const int speeds[5] = {65, 50, 45, 35, 5}, priorities[5] = {5, 4, 3, 3, 1};
    for (int i = 0; i < 5; ++i) {
      if (auto* e = pedit(*this, Pe1 + i)) e->setVali(speeds[i]);
      if (auto* e = pedit(*this, Pb1 + i)) e->setVali(priorities[i]);
    }
  });
  // Written at once: the band's colour and pattern, and the "Leg" column.
  addCommand(Clrbox1, [this] {
    // onInitDialog sets these controls from the settings while filling_ is true; a change reported
    // during that time is not the user's and must not be written back.
    if (filling_) return;
    // The colour has to reach the settings before patternStrip runs, since the strip takes its
    // colour from there.
    if (auto* c = widgetOf<mapcontrol::Tclrbox>(*this, Clrbox1)) routeSettings().HighlightColor = c->value();
    if (auto* b = widgetOf<mapcontrol::TBmpBut>(*this, BmpBut1)) b->setGlyph(patternStrip(36, 20));
    if (sample_) sample_->update();
  }, platform::Notify::SelectionChanged);
  addCommand(BmpBut1, [this] {
    if (filling_) return;
    // Clamped to the four existing patterns; an index of -1, for instance, is stored as 0.
    if (auto* b = widgetOf<mapcontrol::TBmpBut>(*this, BmpBut1)) routeSettings().HighlightType = std::clamp(b->Itemindex(), 0, 3);
    if (sample_) sample_->update();
  }, platform::Notify::SelectionChanged);
  addCommand(CbColumn1, [this] { routeSettings().RouteColumns[1] = item(CbColumn1).check() == 1; });
}

TRdDlg::~TRdDlg() = default;

bool TRdDlg::onInitDialog() {
  filling_ = true;
  const RouteSettings& s = routeSettings();
  item(TabControl1).resetContent();
  for (const char* t : {"Speed/Priorities", "Route Highlight", "Report Options"}) item(TabControl1).addString(t);
  for (int i = 0; i < 5; ++i) {
    TPEdit* pb = pedit(*this, Pb1 + i);
    // Priorities step by 1 from 0 to 5; the speeds below step by 5 from 0 to 100.
    setUpEdit(pb, 1, 5);
    if (pb) {
      pb->setVali(s.RoadPriority[size_t(i + 1)]);
      // A priority below 0 is put back to 0 as soon as it is typed.
      pb->OnMod = [pb](QWidget*) {
        // A lone minus sign is let through, because rewriting the text at that point would
        // interrupt the user in the middle of typing.
        if (pb->Text() != "-" && pb->Vali() < 0) pb->setVali(0);
      };
    }
    setUpEdit(pedit(*this, Pe1 + i), 5, 100);
    if (auto* e = pedit(*this, Pe1 + i)) e->setVali(s.RoadSpeed[size_t(i + 1)]);
  }
  setUpEdit(pedit(*this, PEdit1), 5, 10);
  if (auto* e = pedit(*this, PEdit1)) e->setVali(s.TurnFactor);
  if (auto* c = widgetOf<mapcontrol::Tclrbox>(*this, Clrbox1)) {
    c->setBig(true);
    c->setValue(s.HighlightColor);
  }
  if (auto* b = widgetOf<mapcontrol::TBmpBut>(*this, BmpBut1)) {
    b->setItems({"10", "25", "50", "100"});
    b->setBw(32);
    b->setBh(16);
    b->setCols(4);
    b->setRows(1);
    b->setBcols(4);
    b->setGlyph(patternStrip(36, 20));
    b->setItemindex(std::clamp(s.HighlightType, 0, 3));
  }
  if (QWidget* holder = item(Sample).widget()) {
    // The box is a child of the placeholder, so Qt deletes it together with that control; the
    // QPointer in sample_ then turns null and the handlers skip the repaint.
    auto* box = new SampleBox(holder);
    box->setGeometry(0, 0, holder->width(), holder->height());
    box->show();
    sample_ = box;
  }
  item(CbAltNames).setCheck(s.AltNames);
  item(CbZoomRoute).setCheck(s.ZoomToRoute);
  item(s.CompassMode == 1 ? RbBearing : RbDegrees).setCheck(1);
  item(s.Km ? RbKm : RbMiles).setCheck(1);
  item(s.Totals ? RbTotals : RbDifference).setCheck(1);
  for (int i = 0; i < 10; ++i) item(CbColumn1 + i).setCheck(s.RouteColumns[size_t(i + 1)]);
  // This snapshot is what OkClick compares against, since the first column can change in the
  // settings while the dialog is open.
  columnsAtOpen_ = s.RouteColumns;
  item(TabControl1).setCurSel(0);
  pages_.show(*this, 0);
  filling_ = false;
  return true;
}

// Stores all pages at once, including those the user never opened. Speeds, priorities, turn
// factor, colour and pattern do not count as a change for the result; the columns and the report
// options do.
void TRdDlg::OkClick() {
  RouteSettings& s = routeSettings();
  for (int i = 0; i < 5; ++i) {
    if (auto* e = pedit(*this, Pe1 + i)) s.RoadSpeed[size_t(i + 1)] = e->Vali();
    if (auto* e = pedit(*this, Pb1 + i)) s.RoadPriority[size_t(i + 1)] = std::clamp(e->Vali(), 0, 5);
  }
  if (auto* e = pedit(*this, PEdit1)) s.TurnFactor = std::clamp(e->Vali(), 0, 10);
  if (auto* c = widgetOf<mapcontrol::Tclrbox>(*this, Clrbox1)) s.HighlightColor = c->value();
  if (auto* b = widgetOf<mapcontrol::TBmpBut>(*this, BmpBut1)) s.HighlightType = std::clamp(b->Itemindex(), 0, 3);
  bool changed = false;
  // Compares before it assigns; after the assignment the old value would be gone and the change
  // could not be noticed.
  auto take = [&changed](auto& setting, auto value) {
    if (setting != value) changed = true;
    setting = value;
  };
  for (int i = 0; i < 10; ++i) {
    const uint8_t on = item(CbColumn1 + i).check() == 1;
    // Compared with the opening snapshot rather than the live setting: after ticking "Leg",
    // RouteColumns[1] already holds the new value and would look unchanged.
    if (on != columnsAtOpen_[size_t(i + 1)]) changed = true;
    s.RouteColumns[size_t(i + 1)] = on;
  }
  take(s.AltNames, item(CbAltNames).check() == 1);
  take(s.ZoomToRoute, item(CbZoomRoute).check() == 1);
  take(s.CompassMode, int32_t(item(RbBearing).check() == 1 ? 1 : 0));
  take(s.Km, item(RbKm).check() == 1);
  take(s.Totals, item(RbTotals).check() == 1);
  // The result 3 tells the caller that its directions list no longer matches the options, while 1
  // means that the list can stay.
  endDialog(changed ? 3 : 1);
}

// The view is stored before the dialog opens. After OK, with result 1 or 3, the stored view
// becomes the previous view; any other result puts it back on the map.
int ShowRoadOptions() {
  mapengine::StoreView();
  MapFormHost* host = formHost();
  TRdDlg d(host ? host->formOwner() : nullptr);
  const int result = d.runModal();
  if (result == 1 || result == 3) mapengine::StoredToPrevView();
  else mapengine::RestoreView();
  return result;
}

}  // namespace mapsearch
