/*
 * Runs the modal street search window, from the typed street, cross street, state and ZIP to a
 * view centred on the chosen hit. Find builds a query, walks the street data while letting events
 * through, and fills hits_, which the list box mirrors row for row. Selecting a row copies its
 * position to selX_ and selY_, and Goto moves and marks the map from them. The search centre
 * starts at the middle of the view and is replaced when a typed ZIP is found. ExecStreet wraps it
 * all so that any result but 1 restores the old view.
 */
#include "mapcontrol/search/dialogs/qstreet.h"

#include <QEvent>
#include <QLineEdit>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/dialogs/streetfind.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/zipindex.h"
#include "platform/core/numbers.h"
#include "platform/gui/beep.h"
#include "platform/gui/headerbar.h"

namespace mapsearch {

using platform::ControlKind;
using namespace mapengine;

namespace {

// The collapsed height equals the top of the header bar in the template, so the shorter window
// ends just above the result controls; moving them means changing both.
constexpr int kWidth = 420, kCollapsed = 170, kExpanded = 470;
constexpr const char* kAllStates = "* *";

platform::DialogTemplate streetTemplate() {
  FormLayout f(2403, "Find Street", kWidth, kExpanded);
  f.add(TQstreet::GbInfo, ControlKind::GroupBox, " Search Info ", 6, 4, 290, 124)
      .label("&Street:", 14, 22, 60, 14)
      .add(TQstreet::EdStreet, ControlKind::Edit, "", 14, 37, 180, 21)
      .label("S&tate", 202, 22, 40, 14)
      .add(TQstreet::CbState, ControlKind::ComboBox, "", 202, 37, 86, 240)
      .label("Cr&oss Street (If Any):", 14, 62, 180, 14)
      .add(TQstreet::EdCross, ControlKind::Edit, "", 14, 77, 180, 21)
      .label("Zi&p Code", 202, 62, 80, 14)
      .add(TQstreet::EdZip, ControlKind::Edit, "", 202, 77, 86, 21)
      .add(TQstreet::LbProgress, ControlKind::Static, "", 14, 104, 274, 16)
      .add(TQstreet::GbConstraints, ControlKind::GroupBox, " Constraints ", 302, 4, 112, 124)
      .label("&Zoom", 310, 22, 96, 14)
      .add(TQstreet::CbZoom, ControlKind::ComboBox, "", 310, 37, 96, 200)
      .label("&Radius", 310, 62, 96, 14)
      .add(TQstreet::CbRadius, ControlKind::ComboBox, "", 310, 77, 96, 200)
      .add(TQstreet::BtFind, ControlKind::PushButton, "&Find", 6, 136, 90, 25, platform::kStyleDefault)
      .add(TQstreet::BtGoto, ControlKind::PushButton, "&Goto", 104, 136, 90, 25)
      .add(TQstreet::BtCancel, ControlKind::PushButton, "&Cancel", 202, 136, 90, 25)
      .add(TQstreet::Hd1, ControlKind::Custom, platform::HeaderBar::kClassName, 6, 170, 408, 18)
      .add(TQstreet::Lb1, ControlKind::ListBox, "", 6, 188, 408, 224, platform::kStyleOwnerDrawFixed)
      .add(TQstreet::StatusLine, ControlKind::Static, "", 6, 416, 408, 18, platform::kStyleBorder)
      .add(TQstreet::LbSortBy, ControlKind::Static, "Sort By:", 6, 442, 60, 16)
      .add(TQstreet::RbName, ControlKind::RadioButton, "Name", 70, 440, 70, 20, platform::kStyleGroup)
      .add(TQstreet::RbCity, ControlKind::RadioButton, "City", 144, 440, 70, 20)
      .add(TQstreet::RbDist, ControlKind::RadioButton, "Dist", 218, 440, 70, 20);
  return f.done();
}

// The state list's entries: the non-empty codes 1..56 in index order, then "* *".
std::vector<int>& stateIndexes() {
  // Empty codes are skipped, so a position in the list is not a state index and has to be
  // translated through this vector. The last entry, "* *", lies one past its end and is read as
  // index 0 by the callers.
  static std::vector<int> v;
  if (v.empty()) {
    for (int i = 1; i <= 56; ++i)
      if (!StateCodeTable()[size_t(i)].empty()) v.push_back(i);
  }
  return v;
}

}  // namespace

const std::vector<const char*>& TQstreet::zoomItems() {
  // The position in this list is what gets remembered between openings, so inserting or reordering
  // items changes what a remembered choice means.
  static const std::vector<const char*> items = {"0.1", "0.2", "0.5", "1", "2"};
  return items;
}

const std::vector<const char*>& TQstreet::radiusItems() {
  static const std::vector<const char*> items = {"2", "4", "8", "10", "20", "50"};
  return items;
}

TQstreet::TQstreet(QWidget* owner) : platform::Dialog(streetTemplate(), owner) {
  addCommand(BtFind, [this] { BtFindClick(); });
  addCommand(BtGoto, [this] { BtGotoClick(); });
  addCommand(BtCancel, [this] { BtCancelClick(); });
  addCommand(Lb1, [this] { Lb1Click(); }, platform::Notify::SelectionChanged);
  addCommand(Lb1, [this] { BtGotoClick(); }, platform::Notify::DoubleClicked);
  // The numbers are the modes SortHitsByMode takes; 5, by distance, is also what the window opens
  // with.
  addCommand(RbName, [this] { sortBy(1); });
  addCommand(RbCity, [this] { sortBy(2); });
  addCommand(RbDist, [this] { sortBy(5); });
}

// Runs after OK and Cancel alike, so the zoom and radius choices are kept either way. The controls
// can still be read because the base dialog is destroyed after this body.
TQstreet::~TQstreet() {
  rememberChoice(RdStreet, 0, item(CbZoom).curSel());
  rememberChoice(RdStreet, 1, item(CbRadius).curSel());
}

bool TQstreet::onInitDialog() {
  // Creation: the header, the remembered choices, the state list on "* *", the remembered ZIP.
  if (auto* h = platform::HeaderBar::of(item(Hd1))) {
    h->setSections({"", "Street", "Block", "City,State", "Zip", "Dist"}, {24, 112, 56, 96, 40, 60});
    h->onSizing = [this](int, int) { item(Lb1).widget()->update(); };
  }
  fillChoices(item(CbZoom), zoomItems(), rememberedChoice(RdStreet, 0));
  fillChoices(item(CbRadius), radiusItems(), rememberedChoice(RdStreet, 1));
  item(CbState).resetContent();
  for (int i : stateIndexes()) item(CbState).addString(qs(StateCodeTable()[size_t(i)]));
  item(CbState).addString(kAllStates);
  item(CbState).setCurSel(item(CbState).count() - 1);
  item(EdZip).setText(qs(mapSettings().LastZip));
  if (auto* e = qobject_cast<QLineEdit*>(item(EdZip).widget())) {
    e->setMaxLength(5);
    // The filter is what calls ZipExit when the field loses the focus.
    e->installEventFilter(this);
  }
  item(Lb1).setMeasureItemHandler([](int) { return 16; });
  item(Lb1).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawRow(dc, info); });
  collapsedHeight_ = kCollapsed;
  expandedHeight_ = kExpanded;
  centreOnScreen(this, false);

  // Activation.
  setWindowTitle("Find Street");
  // Takes away the mark of an earlier search; x = 0 means no mark.
  if (MapFormHost* host = formHost()) host->setMarkPoint(0, 0, "");
  selX_ = selY_ = 0;
  item(LbProgress).setText("");
  item(BtGoto).enable(false);
  showResult(false);
  sortMode_ = 5;
  item(RbDist).setCheck(1);
  hits_.clear();
  item(Lb1).resetContent();
  const TViewRec& v = CurView();
  // The edges are added in 64 bits so that the sum cannot overflow before it is halved.
  centreX_ = MapUnit((int64_t(v.Left) + v.Right) / 2);
  centreY_ = MapUnit((int64_t(v.Bottom) + v.Top) / 2);
  stop_ = false;
  item(EdStreet).setFocus();
  return true;
}

bool TQstreet::resultShown() const { return item(Lb1).isShown(); }

void TQstreet::showResult(bool on) {
  for (int id : {Hd1, Lb1, StatusLine, LbSortBy, RbName, RbCity, RbDist}) item(id).show(on);
  setFixedSize(width(), on ? expandedHeight_ : collapsedHeight_);
}

bool TQstreet::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && watched == item(EdZip).widget()) ZipExit();
  // The event is passed on in every case, so the field still handles its own loss of focus.
  return platform::Dialog::eventFilter(watched, e);
}

// Moves the search centre to the typed ZIP and selects its state. A blank or zero ZIP changes
// nothing; one that is not found puts the state back on "* *" but leaves the centre where it was.
void TQstreet::ZipExit() {
  const int32_t zip = int32_t(platform::leadingInt(str(item(EdZip).text())));
  if (zip == 0) return;
  int32_t x = 0, y = 0;
  uint8_t state = 0;
  ZipCentre(zip, x, y, state);
  if (state != 0 && x != 0) {
    // ZipCentre gives x with the opposite sign to the view's coordinates, hence the negation here
    // and in BtFindClick.
    centreX_ = -x;
    centreY_ = y;
    const int at = item(CbState).findStringExact(qs(StateCodeTable()[size_t(state)]), true);
    item(CbState).setCurSel(at >= 0 ? at : item(CbState).count() - 1);
  } else {
    item(CbState).setCurSel(item(CbState).count() - 1);
  }
}

// The walk lets window events through, so Cancel, or another Find, can arrive while this method is
// still running. searching_ turns the second Find away, and stop_ is how Cancel reaches the walk.
void TQstreet::BtFindClick() {
  if (searching_) return;  // a click let through while the search runs
  searching_ = true;
  stop_ = false;
  item(BtFind).enable(false);
  item(BtGoto).enable(false);
  BusyCursor busy;

  StreetQuery q;
  ShortStr street = ss(item(EdStreet).text());
  ShortStr rest;
  // The house number goes into the query on its own and only the rest is normalised as the street
  // name.
  SplitHouseNumber(street, q.house, rest);
  q.street = NormalizeStreetName(rest);
  const ShortStr cross = ss(item(EdCross).text()).cut(40);
  q.cross = cross.empty() ? ShortStr() : NormalizeStreetName(cross);
  q.radius = choiceValue(item(CbRadius));
  q.centreX = centreX_;
  q.centreY = centreY_;
  // The ZIP is looked up again because Find can be triggered while its field still has the focus,
  // before ZipExit has run.
  const int32_t zip = int32_t(platform::leadingInt(str(item(EdZip).text())));
  if (zip != 0) {
    int32_t x = 0, y = 0;
    uint8_t state = 0;
    ZipCentre(zip, x, y, state);
    // A ZIP that no record reaches leaves the view's centre.
    if (x != 0) {
      q.centreX = centreX_ = -x;
      q.centreY = centreY_ = y;
    }
  }
  const int sel = item(CbState).curSel();
  q.stateIndex = sel >= 0 && sel < int(stateIndexes().size()) ? stateIndexes()[size_t(sel)] : 0;

  hits_.clear();
  item(Lb1).resetContent();
  setWindowTitle("Searching Streets");
  int16_t count = 0;
  StreetWalk walk;
  walk.progress = [this](int found, int member, int members) {
    // Member 3 of 12 shows as 300 / 12 = 25%. The max keeps an empty walk from dividing by zero.
    SearchStatus(ShortStr(IntToShortStr(found)) + " Matches ..." + IntToShortStr(member * 100 / std::max(1, members)) +
                 "%");
    item(LbProgress).setText(QStringLiteral("Matches = %1").arg(found));
    letEventsThrough();
  };
  walk.stop = [this] { return stop_; };
  walk.unreadable = [] { platform::beep(); };
  SearchStateStreets(q, hits_, count, walk);
  // This check has to come before any control is touched, because Cancel may have ended the dialog
  // during the walk. The hits found so far are dropped.
  if (!exists() || ended()) {  // cancelled: the form is closing
    searching_ = false;
    return;
  }

  item(LbProgress).setText("");
  // Both sorts have to be done before refill, which copies hits_ into the list in its present
  // order.
  SortHitsByText(hits_, count);
  SortHitsByMode(hits_, count, sortMode_);
  refill();
  // The window keeps its height when nothing is found, so a result area opened by an earlier
  // search stays open with an empty list.
  if (hits_.empty()) {
    setWindowTitle(" Unable to Find Any Matching Streets");
  } else {
    showResult(true);
    setWindowTitle(QStringLiteral(" Found %1 Street Matches").arg(hits_.size()));
  }
  item(BtFind).enable(true);
  searching_ = false;
}

// Rows are added in the order of hits_, so a list index is also an index into hits_; any change to
// hits_ has to be followed by this call. The old selection no longer fits, so the position is
// cleared and Goto waits for a new click.
void TQstreet::refill() {
  item(Lb1).resetContent();
  for (size_t i = 0; i < hits_.size(); ++i) item(Lb1).addString(qs(hits_[i].text));
  selX_ = selY_ = 0;
  item(BtGoto).enable(false);
  item(Lb1).widget()->update();
}

void TQstreet::sortBy(int mode) {
  // The mode is kept so that the next search comes out in the same order.
  sortMode_ = mode;
  SortHitsByMode(hits_, int(hits_.size()), mode);
  refill();
}

std::vector<std::string> TQstreet::rowCells(int index) const {
  if (index < 0 || index >= int(hits_.size())) return {};
  const TStreetHit& h = hits_[size_t(index)];
  std::vector<std::string> f;
  std::string cur;
  for (char c : h.text.view()) {
    if (c == '\t') f.push_back(std::exchange(cur, {}));
    else cur += c;
  }
  f.push_back(cur);
  // Missing fields become blank cells, so the fixed indexes below stay valid.
  f.resize(4);
  return {std::to_string(index + 1), f[0], f[2], f[1], f[3], platform::cformat("%.1f", h.distance)};
}

void TQstreet::drawRow(platform::Dc& dc, const platform::DrawItemInfo& info) {
  paintRowBackground(dc, info, info.index % 2 ? kRowStripe : platform::colors::white);
  auto* h = platform::HeaderBar::of(item(Hd1));
  if (!h) return;
  const std::vector<std::string> cells = rowCells(info.index);
  if (cells.empty()) return;
  const int top = info.rect.top(), bottom = info.rect.top() + info.rect.height();
  for (int c = 0; c < 6; ++c) {
    // Column places are read from the header on each paint, which is why dragging a section only
    // has to repaint the list.
    const int x = info.rect.left() + h->sectionLeft(c);
    cellText(dc, x + 2, top + 1, h->sectionWidth(c) - 4, cells[size_t(c)]);
    if (c < 5) columnRule(dc, x + h->sectionWidth(c) - 1, top, bottom, platform::colors::grey);
  }
}

void TQstreet::Lb1Click() {
  const int sel = item(Lb1).curSel();
  if (sel < 0 || sel >= int(hits_.size())) return;
  selX_ = hits_[size_t(sel)].x;
  selY_ = hits_[size_t(sel)].y;
  item(BtGoto).enable(true);
  item(StatusLine).setText(qs(FmtCoord(selX_) + "," + FmtCoord(selY_)));
}

void TQstreet::rememberTexts() {
  MapSettings& s = mapSettings();
  s.LastZip = ss(item(EdZip).text()).cut(10);
  const int sel = item(CbState).curSel();
  // "* *" and no selection are both stored as 0.
  s.StreetState = sel >= 0 && sel < int(stateIndexes().size()) ? stateIndexes()[size_t(sel)] : 0;
}

// Also runs on a double click in the list. The position and the list index are both checked, since
// refill sets the position to 0 when the list changes; without a usable hit the window ends with 2
// and the view is restored.
void TQstreet::BtGotoClick() {
  hide();
  rememberTexts();
  const int sel = item(Lb1).curSel();
  if (selX_ == 0 || sel < 0 || sel >= int(hits_.size())) {
    endDialog(2);
    return;
  }
  const std::string_view text = hits_[size_t(sel)].text.view();
  // The label is the street name, the text up to the first tab.
  const ShortStr label = ShortStr(text.substr(0, text.find('\t'))).cut(40);
  mapSettings().LastStreet = label;
  ViewSetScale(ScaleForMiles(choiceValue(item(CbZoom))));
  ViewCenterOn(selX_, selY_);
  if (MapFormHost* host = formHost()) host->setMarkPoint(selX_, selY_, label);
  endDialog(1);
}

void TQstreet::BtCancelClick() {
  stop_ = true;  // a running search ends after its current member
  MapSettings& s = mapSettings();
  // Cancel remembers the street as typed, whereas Goto remembers the name of the chosen hit.
  s.LastStreet = ss(item(EdStreet).text()).cut(40);
  rememberTexts();
  selX_ = selY_ = 0;
  endDialog(2);
}

int ExecStreet() {
  MapFormHost* host = formHost();
  return RunWithViewProtocol([host] {
    // The window is created and destroyed inside the callback, so the view is stored before it
    // opens and its destructor has saved the choices before the view is restored or redrawn.
    TQstreet d(host ? host->formOwner() : nullptr);
    return d.runModal();
  });
}

}  // namespace mapsearch
