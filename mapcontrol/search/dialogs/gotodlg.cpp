/*
 * Runs two modal forms that move the map, one to a typed coordinate and one to a picked row of a
 * postal code list. Each form lays out its template in pixels, binds its buttons in the
 * constructor and fills its widgets in onInitDialog. A successful goto hides the form, sets the
 * scale, centres the view and ends with result 1, while cancelling ends with 2. The zoom choice
 * outlives the form, in the configuration for TGotoDlg and in a function static for TPcode. The
 * launchers at the end build each form inside the view protocol's callback.
 */
#include "mapcontrol/search/dialogs/gotodlg.h"

#include <QLineEdit>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "platform/gui/beep.h"
#include "platform/gui/headerbar.h"

namespace mapsearch {

using platform::ControlKind;
namespace {

// The buttons end at 81 and the help box runs from 90 to 162, so the expanded height takes in
// both. The collapsed height still reaches the box's top edge, so the help controls must be hidden
// as well as cut off.
constexpr int kGotoWidth = 292, kGotoCollapsed = 92, kGotoExpanded = 167;

platform::DialogTemplate gotoTemplate() {
  FormLayout f(2401, "Move to Specified Coordinate", kGotoWidth, kGotoExpanded);
  f.label("Coordinate ( Longitude,Latitude)", 8, 8, 184, 14)
      .add(TGotoDlg::Edit1, ControlKind::Edit, "", 8, 24, 184, 21)
      .label("&Zoom (km)", 200, 8, 84, 14)
      .add(TGotoDlg::Cb1, ControlKind::ComboBox, "", 200, 24, 84, 200)
      .add(TGotoDlg::Button1, ControlKind::PushButton, "&Goto", 8, 56, 84, 25, platform::kStyleDefault)
      .add(TGotoDlg::Button3, ControlKind::PushButton, "&Help", 104, 56, 84, 25)
      .add(TGotoDlg::Button2, ControlKind::PushButton, "&Cancel", 200, 56, 84, 25)
      .add(TGotoDlg::HelpPanel, ControlKind::GroupBox, "Types:", 8, 90, 276, 72);
  const char* types[] = {"1) DD.ddddd", "2) DD:MM.mm", "3) DD:MM:SS"};
  const char* xs[] = {"-72.45", "-72:20.123", "-72:20:15"};
  const char* ys[] = {",42.50", ",42:30.00", ",32:30:15"};
  // A notation takes four consecutive ids, so row 2 uses HelpFirst + 8 to HelpFirst + 11. The
  // loops that show and hide the help count to 12 and must change along with the number of rows
  // here.
  for (int i = 0; i < 3; ++i) {
    const int y = 106 + i * 17;
    f.add(TGotoDlg::HelpFirst + 4 * i, ControlKind::Static, types[i], 16, y, 90, 14)
        .add(TGotoDlg::HelpFirst + 4 * i + 1, ControlKind::Static, "Example:", 108, y, 56, 14)
        .add(TGotoDlg::HelpFirst + 4 * i + 2, ControlKind::Static, xs[i], 166, y, 64, 14)
        .add(TGotoDlg::HelpFirst + 4 * i + 3, ControlKind::Static, ys[i], 230, y, 50, 14);
  }
  return f.done();
}

platform::DialogTemplate pcodeTemplate() {
  FormLayout f(2402, "Locate Postal Code", 300, 300);
  f.label("&Postal Code:", 8, 10, 80, 14)
      .add(TPcode::Edit1, ControlKind::Edit, "", 88, 8, 64, 21)
      .label("Z&oom:", 160, 10, 40, 14)
      .add(TPcode::Cb1, ControlKind::ComboBox, "", 200, 8, 92, 200)
      .add(TPcode::BtFind, ControlKind::PushButton, "&Find", 8, 38, 88, 25, platform::kStyleDefault)
      .add(TPcode::BtGoto, ControlKind::PushButton, "&Goto", 106, 38, 88, 25)
      .add(TPcode::BtCancel, ControlKind::PushButton, "&Cancel", 204, 38, 88, 25)
      .add(TPcode::Hd1, ControlKind::Custom, platform::HeaderBar::kClassName, 8, 72, 284, 18)
      .add(TPcode::Lb1, ControlKind::ListBox, "", 8, 90, 284, 176, platform::kStyleOwnerDrawFixed)
      .add(TPcode::StatusPanel, ControlKind::Static, "", 8, 270, 284, 20, platform::kStyleBorder);
  return f.done();
}

// The static lives as long as the process, so a reopened form finds its last zoom again, but the
// choice is not written to the configuration.
int& pcodeZoomIndex() {
  static int index = 0;
  return index;
}

}  // namespace

// ------------------------------------------------------------------------------------ TGotoDlg

const std::vector<const char*>& TGotoDlg::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.2", "0.5", "1", "2", "5", "10", "20", "50"};
  return items;
}

TGotoDlg::TGotoDlg(QWidget* owner) : platform::Dialog(gotoTemplate(), owner) {
  addCommand(Button1, [this] { Button1Click(); });
  addCommand(Button3, [this] { Button3Click(); });
  addCommand(Button2, [this] { endDialog(2); });
}

// Saving here covers cancelling too, since Button2 ends the dialog without storing anything. The
// combo box can still be read because the base class is destroyed after this body.
TGotoDlg::~TGotoDlg() { rememberChoice(RdGoto, 0, item(Cb1).curSel()); }

bool TGotoDlg::onInitDialog() {
  // Cut to the coordinate row and the buttons until "&Help" shows the notations.
  helpShown_ = false;
  setFixedSize(width(), kGotoCollapsed + 3);
  item(HelpPanel).show(false);
  for (int i = 0; i < 12; ++i) item(HelpFirst + i).show(false);
  fillChoices(item(Cb1), zoomItems(), rememberedChoice(RdGoto, 0));
  centreOnScreen(this, true);
  item(Edit1).setFocus();
  return true;
}

void TGotoDlg::Button3Click() {
  helpShown_ = true;
  setFixedSize(width(), kGotoExpanded);
  item(HelpPanel).show(true);
  for (int i = 0; i < 12; ++i) item(HelpFirst + i).show(true);
}

// Blank or unparsable text beeps and leaves the form open for correction; nothing is stored or
// moved until the pair has been parsed.
void TGotoDlg::Button1Click() {
  const QString text = item(Edit1).text().trimmed();
  mapengine::MapUnit x = 0, y = 0;
  if (text.isEmpty() || !mapengine::ParseCoordPair(ss(text), x, y)) {
    platform::beep();
    return;
  }
  rememberChoice(RdGoto, 0, item(Cb1).curSel());
  hide();
  mapengine::ViewSetScale(mapengine::ScaleForMiles(choiceValue(item(Cb1))));
  mapengine::ViewCenterOn(x, y);
  endDialog(1);
}

// -------------------------------------------------------------------------------------- TPcode

const std::vector<const char*>& TPcode::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.5", "1", "2", "5", "10"};
  return items;
}

TPcode::TPcode(QWidget* owner) : platform::Dialog(pcodeTemplate(), owner) {
  addCommand(BtFind, [] {});  // the postal code search is not settled: nothing to find
  addCommand(BtGoto, [this] { BtGotoClick(); });
  addCommand(BtCancel, [this] { onCancel(); });
  addCommand(Lb1, [this] { Lb1Click(); }, platform::Notify::SelectionChanged);
  addCommand(Lb1, [this] { BtGotoClick(); }, platform::Notify::DoubleClicked);
}

TPcode::~TPcode() = default;

void TPcode::remember() {
  // curSel is negative without a selection, and the clamp stores that as the first zoom.
  pcodeZoomIndex() = std::max(0, item(Cb1).curSel());
  mapengine::mapSettings().LastZip = ss(item(Edit1).text()).cut(10);
}

bool TPcode::onInitDialog() {
  // Must be set before expand() below reads it. At 72 the form ends exactly where the header bar
  // starts, just under the buttons.
  collapsedHeight_ = 72;
  item(Edit1).widget()->setProperty("maxLength", 5);
  if (auto* h = platform::HeaderBar::of(item(Hd1))) {
    h->setSections({"Postal Code", "City", "Province"}, {48, 144, 40});
    // The columns are painted by drawRow from the section widths, so dragging a divider needs a
    // repaint of the list.
    h->onSizing = [this](int, int) { item(Lb1).widget()->update(); };
  }
  item(Lb1).setMeasureItemHandler([](int) { return 16; });
  item(Lb1).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawRow(dc, info); });
  item(Lb1).resetContent();
  // The strings are mere row numbers that give the list its count; drawRow takes the visible text
  // from rows_. Rows therefore have to be set before the dialog is initialised, as setRows does
  // not refill the list.
  for (size_t i = 0; i < rows_.size(); ++i) item(Lb1).addString(QString::number(i));
  expand(!rows_.empty());
  fillChoices(item(Cb1), zoomItems(), pcodeZoomIndex());
  item(Edit1).setText(qs(mapengine::mapSettings().LastZip));
  if (auto* e = qobject_cast<QLineEdit*>(item(Edit1).widget())) e->selectAll();
  item(Edit1).setFocus();
  centreOnScreen(this, false);
  return true;
}

void TPcode::expand(bool on) {
  item(Hd1).show(on);
  item(Lb1).show(on);
  item(StatusPanel).show(on);
  setFixedSize(width(), on ? 300 : collapsedHeight_);
}

// Keeps the first 1000 rows and drops the rest.
void TPcode::setRows(std::vector<PostalCodeRow> rows) {
  if (rows.size() > 1000) rows.resize(1000);
  rows_ = std::move(rows);
}

// The result (0, 0) also stands for no selection, so a caller that must tell the two apart checks
// curSel itself, as BtGotoClick does.
void TPcode::SelectedPoint(mapengine::MapUnit& x, mapengine::MapUnit& y) const {
  x = y = 0;
  const int sel = item(Lb1).curSel();
  if (sel < 0 || sel >= int(rows_.size())) return;
  const PostalCodeRow& r = rows_[size_t(sel)];
  // Stored 1/10000 degrees become map units at 15625 to the degree. A west of 724500 (72.45
  // degrees) gives 1132031.25, rounded to 1132031 and negated, because x grows to the east.
  x = -mapengine::MapUnit(std::lround(r.west * 1.5625));
  y = mapengine::MapUnit(std::lround(r.lat * 1.5625));
}

std::vector<std::string> TPcode::rowCells(const PostalCodeRow& row) {
  const auto& codes = mapengine::StateCodeTable();
  const std::string province = row.province >= 1 && row.province <= 56 ? codes[size_t(row.province)].str() : "??";
  return {row.code.substr(0, 5), row.city.substr(0, 20), province, row.extra.substr(0, 3)};
}

void TPcode::drawRow(platform::Dc& dc, const platform::DrawItemInfo& info) {
  if (info.index < 0 || info.index >= int(rows_.size())) return;
  paintRowBackground(dc, info, info.index % 2 ? kRowStripe : platform::colors::white);
  auto* h = platform::HeaderBar::of(item(Hd1));
  const std::vector<std::string> cells = rowCells(rows_[size_t(info.index)]);
  // Each cell starts where the previous section ends: widths 48, 144 and 40 put the four cells at
  // offsets 0, 48, 192 and 232. The fourth has no section of its own and takes the space that is
  // left.
  int x = info.rect.left();
  for (int c = 0; c < 4; ++c) {
    dc.textOut(x, info.rect.top() + 1, cells[size_t(c)]);
    if (h && c < 3) x += h->sectionWidth(c);
  }
}

void TPcode::Lb1Click() {
  mapengine::MapUnit x = 0, y = 0;
  SelectedPoint(x, y);
  item(StatusPanel).setText(qs(mapengine::FmtCoord(x) + "," + mapengine::FmtCoord(y)));
}

void TPcode::BtGotoClick() {
  remember();
  hide();
  mapengine::MapUnit x = 0, y = 0;
  SelectedPoint(x, y);
  // Without a selected row the form closes as if cancelled, and the map stays where it is.
  if (item(Lb1).curSel() < 0) {
    endDialog(2);
    return;
  }
  // Has to come before the scale and centre change, or the view saved would already be the new
  // one.
  mapengine::SavePrevView();
  double v = choiceValue(item(Cb1));
  // choiceValue gives 0 when no usable zoom is selected; 2 stands in for it.
  if (v == 0) v = 2;
  mapengine::ViewSetScale(mapengine::ScaleForMiles(v));
  mapengine::ViewCenterOn(x, y);
  endDialog(1);
}

void TPcode::onCancel() {
  remember();
  endDialog(2);
}

// ---------------------------------------------------------------------------------- launchers

int ExecLonLat() {
  MapFormHost* host = formHost();
  return RunWithViewProtocol([host] {
    // The form is a local of the callback, so its destructor has stored the zoom before control
    // returns to the view protocol. Without a host it opens with no owner.
    TGotoDlg d(host ? host->formOwner() : nullptr);
    return d.runModal();
  });
}

int ShowPostalCodeDialog() {
  MapFormHost* host = formHost();
  return RunWithViewProtocol([host] {
    TPcode d(host ? host->formOwner() : nullptr);
    return d.runModal();
  });
}

}  // namespace mapsearch
