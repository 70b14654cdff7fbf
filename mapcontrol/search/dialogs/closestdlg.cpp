/*
 * Runs the modal dialog that lists the streets nearest the centre of the current view and moves
 * the map to a chosen one. Opening it fixes the centre and hides the list; Find fills hits_
 * through ClosestStreets and adds the rows in the same order, so a list row is also an index into
 * hits_. Selecting a row copies its position into selX_ and selY_, which Goto needs before it
 * moves the view. Events are let through during a search, so Cancel can set stop_ while Find is
 * still running.
 */
#include "mapcontrol/search/dialogs/closestdlg.h"

#include <QFontInfo>
#include <QKeyEvent>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/searchstate.h"
#include "platform/core/clock.h"
#include "platform/core/numbers.h"
#include "platform/gui/headerbar.h"

namespace mapsearch {

using platform::ControlKind;
using namespace mapengine;

namespace {

// Form heights: 150 is the top of the header bar, so the collapsed form ends just above the list;
// 380 leaves room for Panel2, which ends at 348 + 18 = 366.
constexpr int kCollapsed = 150, kExpanded = 380;

platform::DialogTemplate closestTemplate() {
  FormLayout f(2409, "Find Top 10 Closest Streets", 420, kExpanded);
  f.add(TQclosest::GroupBox2, ControlKind::GroupBox, " Screen Center", 6, 4, 200, 48)
      .add(TQclosest::Label3, ControlKind::Static, "", 14, 24, 186, 16)
      .add(TQclosest::GroupBox1, ControlKind::GroupBox, " Constraints ", 212, 4, 202, 104)
      .label("&Zoom", 220, 22, 90, 14)
      .add(TQclosest::Cb1, ControlKind::ComboBox, "", 220, 38, 90, 200)
      .label("&Radius", 316, 22, 90, 14)
      .add(TQclosest::Cb2, ControlKind::ComboBox, "", 316, 38, 90, 200)
      .add(TQclosest::Label1, ControlKind::Static, "", 220, 78, 186, 16)
      .add(TQclosest::BtFind, ControlKind::PushButton, "&Find", 6, 114, 90, 25, platform::kStyleDefault)
      .add(TQclosest::Button1, ControlKind::PushButton, "&Goto", 104, 114, 90, 25)
      .add(TQclosest::BtQuit, ControlKind::PushButton, "&Cancel", 202, 114, 90, 25)
      .add(TQclosest::Hd1, ControlKind::Custom, platform::HeaderBar::kClassName, 6, 150, 408, 18)
      .add(TQclosest::Lb1, ControlKind::ListBox, "", 6, 168, 408, 176, platform::kStyleOwnerDrawFixed)
      .add(TQclosest::Panel2, ControlKind::Static, "", 6, 348, 408, 18, platform::kStyleBorder);
  return f.done();
}

}  // namespace

// The texts double as numbers: Goto parses the chosen one and passes it to ScaleForMiles. The
// choice is remembered by index, so inserting or reordering items changes what a stored choice
// means.
const std::vector<const char*>& TQclosest::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.2", "0.5", "1", "2"};
  return items;
}

const std::vector<const char*>& TQclosest::radiusItems() {
  static const std::vector<const char*> items = {"0.2", "0.5", "1", "1.5", "2.0", "4.0"};
  return items;
}

TQclosest::TQclosest(QWidget* owner) : platform::Dialog(closestTemplate(), owner) {
  addCommand(BtFind, [this] { BtFindClick(); });
  addCommand(Button1, [this] { Button1Click(); });
  addCommand(BtQuit, [this] { BtQuitClick(); });
  addCommand(Lb1, [this] { lb1Click(); }, platform::Notify::SelectionChanged);
  addCommand(Lb1, [this] { Button1Click(); }, platform::Notify::DoubleClicked);
}

// Both choices are stored however the dialog ended. The slots, 0 for zoom and 1 for radius, must
// match those read in onInitDialog.
TQclosest::~TQclosest() {
  rememberChoice(RdClosest, 0, item(Cb1).curSel());
  rememberChoice(RdClosest, 1, item(Cb2).curSel());
}

bool TQclosest::onInitDialog() {
  // Creation.
  centreOnScreen(this, false);
  fillChoices(item(Cb1), zoomItems(), rememberedChoice(RdClosest, 0));
  fillChoices(item(Cb2), radiusItems(), rememberedChoice(RdClosest, 1));
  if (auto* h = platform::HeaderBar::of(item(Hd1))) {
    h->setSections({"", "Street", "Block", "City", "Zip", "Dist"}, {24, 112, 64, 120, 40, 31});
    h->onSizing = [this](int, int) { item(Lb1).widget()->update(); };
  }
  item(Lb1).setMeasureItemHandler([](int) { return 16; });
  item(Lb1).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawRow(dc, info); });
  // Activation.
  if (MapFormHost* host = formHost()) host->setMarkPoint(0, 0, "");
  // A selX_ of 0 stands for no selection, which Button1Click tests.
  selX_ = selY_ = 0;
  item(Button1).enable(false);
  showList(false);
  hits_.clear();
  item(Lb1).resetContent();
  const TViewRec& v = CurView();
  // The sum is formed in 64 bits so that two large edges cannot overflow it before the halving.
  cx_ = MapUnit((int64_t(v.Left) + v.Right) / 2);
  cy_ = MapUnit((int64_t(v.Bottom) + v.Top) / 2);
  item(Label3).setText(qs(FmtCoord(cx_) + "," + FmtCoord(cy_)));
  setWindowTitle("Find Top 10 Closest Streets");
  stop_ = false;
  return true;
}

bool TQclosest::listShown() const { return item(Lb1).isShown(); }

void TQclosest::showList(bool on) {
  for (int id : {Hd1, Lb1, Panel2}) item(id).show(on);
  setFixedSize(width(), on ? kExpanded : kCollapsed);
}

// Runs the whole search inside the click handler. The searching_ guard matters because
// letEventsThrough can deliver another Find click, which would clear hits_ under the running scan.
void TQclosest::BtFindClick() {
  if (searching_) return;  // a click let through while the search runs
  searching_ = true;
  stop_ = false;
  // Set before the call, since ClosestStreets takes its radius from here and not from an argument.
  searchState().SearchRadius = choiceValue(item(Cb2));
  const int64_t t0 = platform::Clock::nowMs();
  setWindowTitle("Searching Streets");
  {
    BusyCursor busy;
    hits_.clear();
    stopChecks_ = 0;
    ClosestStreets(cx_, cy_, hits_, [this] {
      ++stopChecks_;
      letEventsThrough();
      return stop_;
    });
  }
  searching_ = false;
  if (ended()) return;  // cancelled while it ran
  item(Lb1).resetContent();
  for (size_t i = 0; i < hits_.size(); ++i) item(Lb1).addString(qs(hits_[i].text));
  if (hits_.empty()) {
    setWindowTitle("Unable to Find Matching Street");
  } else {
    showList(true);
    setWindowTitle(QStringLiteral("Found %1 Street Matches").arg(hits_.size()));
  }
  item(Label1).setText(QStringLiteral("T:%1 ms").arg(platform::Clock::nowMs() - t0));
}

// Reorders the stored fields street, place, range, zip into street, block, city, zip, with the row
// number before and the distance after. Row 0 with range "100 - 198" and distance 0.1234 yields
// "1:" first, "100 - 198" third and "0.123" last. A row outside hits_ gives no cells.
std::vector<std::string> TQclosest::rowCells(int row) const {
  if (row < 0 || row >= int(hits_.size())) return {};
  std::vector<std::string> f = splitFields(hits_[size_t(row)].text.view());
  // A text with fewer than four fields is padded with empty ones, so that f[3] below exists.
  f.resize(std::max<size_t>(f.size(), 4));
  const std::string street = ProperCase(ShortStr(f[0]).cutTo(30)).str();
  return {std::to_string(row + 1) + ":", street, f[2], f[1], f[3], platform::cformat("%.3f", hits_[size_t(row)].distance)};
}

platform::Font TQclosest::rowFont() const {
  platform::Font f;
  f.face = "Liberation Sans Narrow";
  // QFontInfo gives a pixel size even when the font was set in points, where QFont's own pixelSize
  // would be -1.
  f.height = -std::max(1, QFontInfo(item(Lb1).widget()->font()).pixelSize());
  return f;
}

void TQclosest::drawRow(platform::Dc& dc, const platform::DrawItemInfo& info) {
  paintRowBackground(dc, info, info.index % 2 ? kRowStripe : platform::colors::white);
  auto* h = platform::HeaderBar::of(item(Hd1));
  const std::vector<std::string> c = rowCells(info.index);
  if (!h || c.empty()) return;
  const platform::Font saved = dc.selectFont(rowFont());
  const int top = info.rect.top(), bottom = info.rect.top() + info.rect.height();
  const platform::ColorRef rule = info.selected ? platform::colors::white : platform::colors::black;
  dc.textOut(info.rect.left() + 4, top + 1, c[0]);
  for (int i = 1; i < 6; ++i) {
    const int x = info.rect.left() + h->sectionLeft(i);
    cellText(dc, x + 2, top + 1, h->sectionWidth(i) - 4, c[size_t(i)]);
  }
  // Rules sit one pixel left of the next section, so they follow when the header is resized.
  for (int i = 0; i < 5; ++i) columnRule(dc, info.rect.left() + h->sectionLeft(i + 1) - 1, top, bottom, rule);
  dc.selectFont(saved);
}

void TQclosest::lb1Click() {
  const int row = item(Lb1).curSel();
  if (row < 0 || row >= int(hits_.size())) return;
  selX_ = hits_[size_t(row)].x;
  selY_ = hits_[size_t(row)].y;
  item(Panel2).setText(qs(FmtCoord(selX_) + "," + FmtCoord(selY_)));
  item(Button1).enable(true);
}

void TQclosest::Button1Click() {
  hide();
  const int row = item(Lb1).curSel();
  // Without a selection the dialog closes with 2, the same result as Cancel.
  if (selX_ == 0 || row < 0 || row >= int(hits_.size())) {
    endDialog(2);
    return;
  }
  // Saved before the scale and centre change, or the view to go back to would already be the new
  // one.
  SavePrevView();
  const std::string_view text = hits_[size_t(row)].text.view();
  const ShortStr label = ShortStr(text.substr(0, text.find('\t'))).cut(40);
  ViewSetScale(ScaleForMiles(choiceValue(item(Cb1))));
  ViewCenterOn(selX_, selY_);
  if (MapFormHost* host = formHost()) host->setMarkPoint(selX_, selY_, label);
  endDialog(1);
}

void TQclosest::keyPressEvent(QKeyEvent* e) {
  // Enter in the radius list moves on to the zoom list instead of starting the search.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && item(Cb2).hasFocus()) {
    item(Cb1).setFocus();
    return;
  }
  platform::Dialog::keyPressEvent(e);
}

// May run inside BtFindClick through letEventsThrough; the ended() test there then keeps Find from
// touching the list and captions.
void TQclosest::BtQuitClick() {
  stop_ = true;  // a running search ends before its next member
  selX_ = selY_ = 0;
  endDialog(2);
}

// The dialog lives inside the callback, so its destructor stores the choices before control
// returns to RunWithViewProtocol. Without a host it has no owner.
int ExecClosest() {
  MapFormHost* host = formHost();
  return RunWithViewProtocol([host] {
    TQclosest d(host ? host->formOwner() : nullptr);
    return d.runModal();
  });
}

}  // namespace mapsearch
