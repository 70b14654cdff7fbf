/*
 * Shows the engine's display settings on three pages and writes them back on OK. Two tables drive
 * most of the form: one ties check boxes to engine flags, the other ties radio buttons to
 * coordinate notations, and building, filling and saving all walk them. The numbers on the detail
 * page share one set of bounds, used both by the step buttons and on OK. Until OK is pressed,
 * edits live only in the form's items. The items must exist before fillForm or onOK looks them up
 * by id.
 */
#include "mapcontrol/control/dialogs/tdispdlg.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <algorithm>
#include <cmath>
#include <functional>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/core/numbers.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;
using mapengine::mapSettings;

// Set only while ShowDisplayDialog runs its modal loop. It points at a dialog on that function's
// stack and owns nothing.
TDispDlg* g_open = nullptr;

const char* const kPageCaptions[] = {" Set Info you want Visible on the screen",
                                     " Set Zoom scales for detailed information",
                                     " Set Units and other misc information"};

// The check boxes and the engine flag each shows and, on OK, writes.
struct FlagBox {
  int id;
  const char* caption;
  // Returns a reference to the live flag, so the same entry serves for reading in fillForm and for
  // writing in onOK, and the flag is looked up at each use.
  std::function<bool&()> flag;
  // True where the caption says the opposite of the flag: "Show Suffixes" is checked when
  // HideSuffixes is false.
  bool inverted = false;
};

std::vector<FlagBox> flagBoxes() {
  return {
      {TDispDlg::IdChv1, "Show Main &Map", [] () -> bool& { return mapSettings().Mainlay; }},
      {TDispDlg::IdChv2, "Show User &Overlay", [] () -> bool& { return mapSettings().Overlay; }},
      {TDispDlg::IdChv3, "Show USA &Underlay", [] () -> bool& { return mapSettings().Underlay; }},
      {TDispDlg::IdCh15, "S&tates", [] () -> bool& { return mapSettings().StateShading; }},
      {TDispDlg::IdCh3, "&Counties", [] () -> bool& { return mapSettings().CountyShading; }},
      {TDispDlg::IdCh1, "M.C.&D.s", [] () -> bool& { return mapSettings().McdShading; }},
      {TDispDlg::IdCh2, "Pl&aces", [] () -> bool& { return mapSettings().PlaceShading; }},
      {TDispDlg::IdCh6, "Show Route &Shields", [] () -> bool& { return mapengine::renderState().options.ShowShields; }},
      {TDispDlg::IdCh7, "Show Street &Names",
       [] () -> bool& { return mapengine::renderState().options.ShowStreetNames; }},
      {TDispDlg::IdCh5, "Show Su&ffixes (i.e St, Ave)",
       [] () -> bool& { return mapengine::renderState().options.HideSuffixes; }, true},
      {TDispDlg::IdCh16, "Use Selective &Labeling", [] () -> bool& { return mapSettings().Xdt; }},
      {TDispDlg::IdCh12, "Toolba&r  ", [] () -> bool& { return mapSettings().Tool; }},
      {TDispDlg::IdCh4, "&Grid", [] () -> bool& { return mapengine::renderState().options.ShowGrid; }},
      {TDispDlg::IdCh8, "Flyover Map &Hints", [] () -> bool& { return mapSettings().AutoQuery; }},
      {TDispDlg::IdCh10, "Save &Viewport", [] () -> bool& { return mapSettings().SaveView; }},
  };
}

// The coordinate type items and the notation each selects.
struct CoordItem {
  int id;
  const char* caption;
  int32_t notation;
};
const CoordItem kCoordItems[] = {
    {TDispDlg::IdRg1a, "&1) Deg: Min: Sec", mapengine::CmDegMinSec},
    {TDispDlg::IdRg1b, "&2) Deg: Min.Frac", mapengine::CmDegDecMin},
    {TDispDlg::IdRg1c, "&3) Deg.Frac", mapengine::CmDecimal},
};

// Steps and bounds of the "Detailed Info" numbers.
struct DetailRule {
  // True for the two distances, which are read and shown with one decimal; the other numbers are
  // whole.
  bool decimal;
  double low, high;
};
// The bounds serve twice: StepDetail clamps to them after a press, and onOK clamps typed text to
// them before it reaches a setting.
DetailRule ruleOf(DetailEdit e) {
  switch (e) {
    case DetailEdit::StreetDetail: return {false, 2, 100};
    case DetailEdit::StreetLabels: return {true, 0.2, 10};
    case DetailEdit::LandmarkLabels: return {true, 0.1, 10};
    case DetailEdit::TextSize: return {false, 2, 14};
    case DetailEdit::CityDensity: return {false, 0, 100};
    case DetailEdit::SearchRadius: return {false, 2, 40};
  }
  // Not reached for a named enumerator, since each has its case above.
  return {false, 0, 0};
}

std::string oneDecimal(double v) {
  // The number of decimals is shared engine state. It is set to 1 for this one conversion and then
  // put back, so that coordinates shown elsewhere keep their own precision.
  auto& decimals = mapengine::engine().coord.CoordDecimals;
  const int16_t saved = decimals;
  decimals = 1;
  const std::string text = mapengine::RealToDecStr(v).str();
  decimals = saved;
  return text;
}

// Text that is no number gives 0, as does a whole number outside the 32-bit range. Callers clamp
// the result, so an unreadable street detail ends up as its lower bound, 2.
double readNumber(DetailEdit e, const std::string& text) {
  if (ruleOf(e).decimal) {
    const auto v = platform::parseDouble(text);
    // Read as shown: one decimal, so that 0.8 + 0.2 is 1 for the next step's rule.
    return v && std::isfinite(*v) ? std::round(*v * 10) / 10 : 0;
  }
  // The range test keeps later casts to int32_t within what that type can hold.
  const auto v = platform::parseInt(text);
  return v && *v >= INT32_MIN && *v <= INT32_MAX ? double(*v) : 0;
}

std::string showNumber(DetailEdit e, double v) {
  return ruleOf(e).decimal ? oneDecimal(v) : std::to_string(int64_t(v));
}

const std::string& textOf(const platform::DialogItem& item) {
  // One buffer per thread, overwritten by the next call. The returned reference must be used up
  // before textOf is called again, so two results cannot be held side by side.
  static thread_local std::string s;
  s = item.text().toStdString();
  return s;
}

}  // namespace

// Works on text alone and touches neither the dialog nor the engine. The step is added to the
// number as read and clamped afterwards, so an empty street detail stepped up gives 0 + 2 = 2, and
// stepped down gives -2, raised to 2.
std::string StepDetail(DetailEdit edit, const std::string& text, bool up) {
  const DetailRule rule = ruleOf(edit);
  double v = readNumber(edit, text);
  switch (edit) {
    case DetailEdit::StreetDetail:
    case DetailEdit::TextSize:
    case DetailEdit::SearchRadius: v += up ? 2 : -2; break;
    case DetailEdit::CityDensity: v += up ? 5 : -5; break;
    // Steps are 0.2 up to 1 and whole above it. Up from 0.8 gives 1.0 and then 2.0; down from 2.0
    // gives 1.0 and then 0.8, because exactly 1 still takes the small step downwards.
    case DetailEdit::StreetLabels:
      if (up) v += v >= 1 ? 1 : 0.2;
      else v -= v > 1 ? 1 : 0.2;
      break;
    // Below 1 the step is 0.1, so up from 0.9 gives 1.0, and the next press gives 2.0.
    case DetailEdit::LandmarkLabels:
      if (up) v += v >= 1 ? 1 : 0.1;
      else v -= v >= 1 ? 1 : 0.1;
      break;
  }
  // A press at a bound changes nothing: text size 14 stepped up becomes 16 and is cut back to 14.
  v = std::clamp(v, rule.low, rule.high);
  return showNumber(edit, v);
}

TDispDlg::TDispDlg(QWidget* parent)
    : FormDialog(QStringLiteral("Set Info you want Visible on the screen"), kWidth, kHeight, parent) {}

TDispDlg::~TDispDlg() = default;

// The ids do not follow the order of the enumerators (landmark labels use IdEdit6, text size
// IdEdit4), so the mapping is spelled out and must not be replaced by arithmetic.
int TDispDlg::editOf(DetailEdit edit) {
  switch (edit) {
    case DetailEdit::StreetDetail: return IdEdit2;
    case DetailEdit::StreetLabels: return IdEdit3;
    case DetailEdit::LandmarkLabels: return IdEdit6;
    case DetailEdit::TextSize: return IdEdit4;
    case DetailEdit::CityDensity: return IdEdit5;
    case DetailEdit::SearchRadius: return IdEdit7;
  }
  return 0;
}

// The array is indexed by the enumerator's value. A new DetailEdit member needs a larger buttons_
// array as well as cases in ruleOf and editOf.
Tspdbtn* TDispDlg::stepButton(DetailEdit edit) const { return buttons_[int(edit)]; }

void TDispDlg::buildForm() {
  platform::DialogItem tabs = add(IdTabs, ControlKind::Tab, {}, QRect(4, 4, 338, 22));
  for (const char* t : {"Screen Settings", "Detailed Info", "Miscellaneous"}) tabs.addString(QString::fromLatin1(t));
  addCommand(IdTabs, [this] { selectPage(item(IdTabs).curSel()); }, platform::Notify::SelectionChanged);
  // The pages are added in the order of the Page enumerators, which is also the order of the tab
  // captions, so one index serves for the tab, the page and the caption.
  QWidget* screen = addPage(QRect(4, 28, 338, 188));
  QWidget* detail = addPage(QRect(4, 28, 338, 188));
  QWidget* misc = addPage(QRect(4, 28, 338, 188));
  add(platform::kIdOk, ControlKind::PushButton, QStringLiteral("&OK"), QRect(184, 224, 75, 25));
  add(platform::kIdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(266, 224, 75, 25));

  const std::vector<FlagBox> boxes = flagBoxes();
  // Takes the caption from the flag table by id, so the layout below gives only places. An id that
  // is missing from the table adds no box, and fillForm would then look up an item that was never
  // made.
  auto box = [&](int id, QRect r, QWidget* page) {
    for (const FlagBox& b : boxes)
      if (b.id == id) add(id, ControlKind::CheckBox, QString::fromLatin1(b.caption), r, 0, page);
  };
  // Screen Settings
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Main Components "), QRect(4, 0, 160, 80), 0, screen);
  box(IdChv1, QRect(12, 16, 148, 17), screen);
  box(IdChv2, QRect(12, 36, 148, 17), screen);
  box(IdChv3, QRect(12, 56, 148, 17), screen);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Bdr/Area Shading "), QRect(170, 0, 164, 80), 0,
      screen);
  box(IdCh15, QRect(178, 16, 76, 17), screen);
  box(IdCh3, QRect(178, 36, 76, 17), screen);
  box(IdCh1, QRect(256, 16, 74, 17), screen);
  box(IdCh2, QRect(256, 36, 74, 17), screen);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Other "), QRect(4, 86, 330, 96), 0, screen);
  box(IdCh6, QRect(12, 102, 160, 17), screen);
  box(IdCh7, QRect(12, 122, 160, 17), screen);
  box(IdCh5, QRect(12, 142, 200, 17), screen);
  box(IdCh16, QRect(178, 102, 152, 17), screen);

  // Detailed Info
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Visibility Thresholds (miles)"),
      QRect(4, 0, 330, 88), 0, detail);
  addDetailRow(detail, DetailEdit::StreetDetail, "&Street Detail:", nullptr, 18);
  addDetailRow(detail, DetailEdit::StreetLabels, "Street &Labels:", nullptr, 40);
  addDetailRow(detail, DetailEdit::LandmarkLabels, "Land&mark Labels:", nullptr, 62);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Other "), QRect(4, 94, 330, 88), 0, detail);
  addDetailRow(detail, DetailEdit::TextSize, "&Text Size:", "Pixels.", 112);
  addDetailRow(detail, DetailEdit::CityDensity, "City &Density:", "(%).", 134);
  addDetailRow(detail, DetailEdit::SearchRadius, "Search Radius:", nullptr, 156);
  add(IdReset, ControlKind::PushButton, QStringLiteral("&Reset"), QRect(250, 18, 75, 24), 0, detail);
  addCommand(IdReset, [this] { reset(); });

  // Miscellaneous
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Display "), QRect(4, 0, 110, 56), 0, misc);
  box(IdCh12, QRect(12, 16, 98, 17), misc);
  box(IdCh4, QRect(12, 34, 98, 17), misc);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Miscellaneous "), QRect(120, 0, 214, 56), 0, misc);
  box(IdCh8, QRect(128, 16, 200, 17), misc);
  box(IdCh10, QRect(128, 34, 200, 17), misc);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Units "), QRect(4, 60, 110, 56), 0, misc);
  // The group style on the first button of each set marks where a new set begins, which keeps
  // units, coordinate order and coordinate type apart although they share one page.
  add(IdRb1, ControlKind::RadioButton, QStringLiteral("Miles&/Feet"), QRect(12, 76, 98, 17), platform::kStyleGroup,
      misc);
  add(IdRb2, ControlKind::RadioButton, QStringLiteral("&km/meters"), QRect(12, 94, 98, 17), 0, misc);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Coordinates "), QRect(120, 60, 100, 56), 0, misc);
  add(IdRb4, ControlKind::RadioButton, QStringLiteral("Lat/Lon"), QRect(128, 76, 88, 17), platform::kStyleGroup, misc);
  add(IdRb5, ControlKind::RadioButton, QStringLiteral("Lon/Lat"), QRect(128, 94, 88, 17), 0, misc);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Coordinate Type "), QRect(222, 60, 112, 76), 0,
      misc);
  for (size_t i = 0; i < std::size(kCoordItems); ++i)
    add(kCoordItems[i].id, ControlKind::RadioButton, QString::fromLatin1(kCoordItems[i].caption),
        QRect(228, 76 + 18 * int(i), 104, 17), i == 0 ? uint32_t(platform::kStyleGroup) : 0u, misc);
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Aspect &Ratio:"), QRect(4, 148, 80, 16), 0, misc);
  add(IdEdit1, ControlKind::Edit, QStringLiteral("1.0"), QRect(88, 146, 60, 20), 0, misc);
}

void TDispDlg::addDetailRow(QWidget* page, DetailEdit edit, const char* label, const char* unit, int y) {
  add(platform::kIdStatic, ControlKind::Static, QString::fromLatin1(label), QRect(12, y + 2, 100, 16), 0, page);
  add(editOf(edit), ControlKind::Edit, QStringLiteral(" "), QRect(116, y, 50, 20), 0, page);
  // The page is the button's parent, and buttons_ keeps a plain pointer that does not own it.
  auto* b = new Tspdbtn(page);
  b->setMode(Tspmode::Vert);
  b->setRep(true);
  b->setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
  b->setGeometry(168, y, 16, 20);
  // The handlers capture the enumerator by value, as the parameter is gone by the time a button is
  // pressed.
  b->OnUpclick = [this, edit](QWidget*) { step(edit, true); };
  b->OnDnclick = [this, edit](QWidget*) { step(edit, false); };
  b->show();
  buttons_[int(edit)] = b;
  if (unit)
    add(platform::kIdStatic, ControlKind::Static, QString::fromLatin1(unit), QRect(190, y + 2, 60, 16), 0, page);
}

void TDispDlg::fillForm() {
  // Checked when the flag differs from inverted: HideSuffixes true with inverted true leaves "Show
  // Suffixes" unchecked. onOK uses the same comparison to turn the check back into the flag.
  for (const FlagBox& b : flagBoxes()) item(b.id).setCheck(b.flag() != b.inverted ? 1 : 0);
  const mapengine::MapSettings& s = mapSettings();
  // Unit 1 is miles; any other value shows as kilometres, and OK then stores 2.
  item(s.Unit == 1 ? IdRb1 : IdRb2).setCheck(1);
  const mapengine::CoordState& coord = mapengine::engine().coord;
  item(coord.LatFirst ? IdRb4 : IdRb5).setCheck(1);
  // Map units (2) have no item: none is checked.
  for (const CoordItem& c : kCoordItems)
    if (c.notation == coord.CoordMode) item(c.id).setCheck(1);
  item(IdEdit1).setText(QString::fromStdString(mapengine::RealToDecStr(mapengine::CurView().Aspect).str()));
  item(IdEdit2).setText(QString::number(mapengine::mapFiles().TigerMiles));
  item(IdEdit3).setText(QString::fromStdString(oneDecimal(s.LabelDistance1)));
  item(IdEdit6).setText(QString::fromStdString(oneDecimal(s.LabelDistance2)));
  item(IdEdit4).setText(QString::number(s.LabelMax));
  // Spacing runs against density: 20 is 0 percent and 0 is 100 percent. A spacing of 18 shows as
  // (20 - 18) * 100 / 20 = 10.
  item(IdEdit5).setText(QString::number((20 - s.LabelSpacing) * 100 / 20));
  page_ = PageScreen;
  // Turns the page directly and not through selectPage, so the window keeps the title given in the
  // constructor until a tab is chosen.
  turnToPage(IdTabs, PageScreen);
}

void TDispDlg::selectPage(int page) {
  // The number also indexes kPageCaptions, so anything outside 0..2 is dropped before it is used.
  if (page < 0 || page > 2) return;
  page_ = page;
  turnToPage(IdTabs, page);
  setWindowTitle(QString::fromLatin1(kPageCaptions[page]));
}

void TDispDlg::step(DetailEdit edit, bool up) {
  platform::DialogItem e = item(editOf(edit));
  e.setText(QString::fromStdString(StepDetail(edit, textOf(e), up)));
}

// Changes the edits' text only. The engine's settings stay as they are until OK, so Cancel still
// undoes a reset.
void TDispDlg::reset() {
  item(IdEdit2).setText(QStringLiteral("2"));
  item(IdEdit3).setText(QStringLiteral("4"));
  item(IdEdit4).setText(QStringLiteral("8"));
  item(IdEdit5).setText(QStringLiteral("10"));
  item(IdEdit6).setText(QStringLiteral("2"));
}

// Writes every setting straight from the items, without asking whether it changed, and closes the
// dialog last, while the items are still there to be read.
void TDispDlg::onOK() {
  for (const FlagBox& b : flagBoxes()) b.flag() = (item(b.id).check() == 1) != b.inverted;
  mapengine::MapSettings& s = mapSettings();
  s.Unit = item(IdRb1).check() == 1 ? 1 : 2;
  mapengine::CoordState& coord = mapengine::engine().coord;
  coord.LatFirst = item(IdRb4).check() == 1;
  for (const CoordItem& c : kCoordItems)
    if (item(c.id).check() == 1) coord.CoordMode = c.notation;
  // An aspect is taken only when it is a finite number above 0.5.
  if (const auto aspect = platform::parseDouble(textOf(item(IdEdit1))); aspect && std::isfinite(*aspect) &&
                                                                         *aspect > 0.5)
    mapengine::SetViewAspect(*aspect);
  // The detail numbers, kept within their buttons' bounds.
  auto number = [this](DetailEdit e) {
    const DetailRule rule = ruleOf(e);
    return std::clamp(readNumber(e, textOf(item(editOf(e)))), rule.low, rule.high);
  };
  // The clamp to 2..100 has made the value fit 16 bits.
  mapengine::mapFiles().TigerMiles = int16_t(number(DetailEdit::StreetDetail));
  s.LabelDistance1 = number(DetailEdit::StreetLabels);
  s.LabelDistance2 = number(DetailEdit::LandmarkLabels);
  s.LabelMax = int32_t(number(DetailEdit::TextSize));
  // The reverse of the sum in fillForm, in whole steps of 5 percent: 10 gives 20 - 2 = 18, while 7
  // gives 20 - 1 = 19 and shows as 5 the next time.
  s.LabelSpacing = 20 - int32_t(number(DetailEdit::CityDensity)) * 20 / 100;
  endDialog(platform::kIdOk);
}

TDispDlg* OpenDisplayDialog() { return g_open; }

int ShowDisplayDialog(DialogHost& host) {
  // A second request while the modal loop runs must not replace g_open, or the first dialog could
  // no longer be found through it.
  if (g_open) return 0;
  TDispDlg dialog(host.dialogParent());
  g_open = &dialog;
  const int result = dialog.runModal();
  // Cleared before the dialog goes out of scope, so that OpenDisplayDialog cannot return a pointer
  // to a destroyed dialog.
  g_open = nullptr;
  return result;
}

}  // namespace mapcontrol
