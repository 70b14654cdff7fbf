/*
 * Runs a modal search form with five pages (address, place, ZIP, phone, coordinate) and moves the
 * map to the row chosen. ExecSearch prepares the one kept form and runs it; FindClick fills rows_
 * from the search of the current page, and OkClick stores the picked row as the current result.
 * ExecSearch then reads that result back, sets the scale and centres the view. A typed coordinate
 * skips the list and becomes the result at once. Texts, tab and zoom live in the form object, so
 * the next run starts with them.
 */
#include "mapcontrol/search/dialogs/locator.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <memory>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/locatorsearch.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/core/numbers.h"
#include "platform/gui/beep.h"
#include "platform/gui/maskededit.h"
#include "platform/gui/toolwindow.h"

namespace mapsearch {

using platform::ControlKind;
using namespace mapengine;

const char* TLocator::kPhoneMask = "!( 000 )  999 - 9999;1;_";

namespace {

platform::DialogTemplate locatorTemplate() {
  FormLayout f(2404, "Point Locator", 337, 266, platform::kDialogNoCaption);
  f.add(TLocator::Sizer, ControlKind::Custom, "tsizer", 0, 0, 337, 266)
      .add(TLocator::Tabs, ControlKind::Tab, "", 6, 28, 325, 24);
  // The five pairs of label and input lie on the same spot, as one page shows at a time. Their ids
  // alternate label, input from LbAddress on, which inputOf and the page lists in the constructor
  // rely on.
  const char* labels[] = {"&Address:(# street,city,state,zip)", "&Place", "&Zip Code", "Number:", "C&oordinate:"};
  for (int i = 0; i < 5; ++i) {
    const int lb = TLocator::LbAddress + 2 * i, ed = lb + 1;
    f.add(lb, ControlKind::Static, labels[i], 8, 56, 320, 14)
        .add(ed, i == TLocator::TabPhone ? ControlKind::Custom : ControlKind::Edit,
             i == TLocator::TabPhone ? QString(platform::MaskedEdit::kClassName) : QString(), 8, 71, 321, 21);
  }
  // The list and the example box share one rectangle: the coordinate page shows the examples, the
  // other four the list.
  f.add(TLocator::List, ControlKind::ListBox, "", 8, 98, 321, 108, platform::kStyleOwnerDrawFixed)
      .add(TLocator::GbExamples, ControlKind::GroupBox, " Format Examples ", 8, 98, 321, 108);
  for (int i = 0; i < 3; ++i)
    f.add(TLocator::ExCaption1 + 2 * i, ControlKind::Static, "", 18, 120 + 26 * i, 90, 14)
        .add(TLocator::ExText1 + 2 * i, ControlKind::Static, "", 110, 120 + 26 * i, 210, 14);
  f.add(TLocator::LbZoom, ControlKind::Static, "&Zoom:", 8, 214, 40, 14)
      .add(TLocator::CbZoom, ControlKind::ComboBox, "", 50, 211, 70, 200)
      .add(TLocator::CbMark, ControlKind::CheckBox, "Mark Point", 8, 238, 110, 20)
      .add(TLocator::BtFind, ControlKind::PushButton, "&Find", 133, 234, 62, 25, platform::kStyleDefault)
      .add(TLocator::BtOk, ControlKind::PushButton, "&Ok", 200, 234, 62, 25)
      .add(TLocator::BtCancel, ControlKind::PushButton, "&Cancel", 267, 234, 62, 25);
  return f.done();
}

std::unique_ptr<TLocator>& locatorSlot() {
  static std::unique_ptr<TLocator> form;
  return form;
}

}  // namespace

// Held outside the form, so the choice survives FreeLocator. The check box writes it at each
// click, so Cancel does not take it back.
bool& LocatorMarkPoint() {
  static bool mark = false;
  return mark;
}

const std::vector<const char*>& TLocator::zoomItems() {
  static const std::vector<const char*> items = {"0.1", "0.2", "0.5", "1", "2", "5", "10", "50"};
  return items;
}

// The three rows write one and the same point: 0.2711 degrees are 16.27 minutes, and 0.27 minutes
// are 16 seconds. coords only decides which half comes first.
std::array<std::pair<const char*, std::string>, 3> TLocator::formatExamples(int32_t coords) {
  const bool latFirst = coords == CdLatLon;
  auto pair = [latFirst](const char* lon, const char* lat) {
    return latFirst ? std::string(lat) + "," + lon : std::string(lon) + "," + lat;
  };
  return {{{"DEG.DDD", pair("-122.2711", "37.8044")},
           {"DEG:MIN.MM", pair("-122:16.27", "37:48.26")},
           {"DEG:MIN:SEC", pair("-122:16:16", "37:48:16")}}};
}

TLocator::TLocator(QWidget* owner) : platform::Dialog(locatorTemplate(), owner) {
  // Pages are added in tab order, because showPage uses the tab number as the page number. The
  // zoom choice, the mark box and the buttons belong to no page, so switching leaves them alone.
  for (int tab = 0; tab < 5; ++tab) {
    std::vector<int> ids = {LbAddress + 2 * tab, LbAddress + 2 * tab + 1};
    if (tab == TabLonLat) {
      ids.insert(ids.end(), {GbExamples, ExCaption1, ExText1, ExCaption2, ExText2, ExCaption3, ExText3});
    } else {
      ids.push_back(List);
    }
    pages_.addPage(ids);
  }
  addCommand(Tabs, [this] { showPage(item(Tabs).curSel()); }, platform::Notify::SelectionChanged);
  addCommand(BtFind, [this] { FindClick(); });
  addCommand(BtOk, [this] { OkClick(); });
  addCommand(BtCancel, [this] { onCancel(); });
  addCommand(Sizer, [this] { onCancel(); });  // the sizer's close button
  addCommand(List, [this] { OkClick(); }, platform::Notify::DoubleClicked);
  addCommand(CbMark, [this] { LocatorMarkPoint() = item(CbMark).check() == 1; });
}

TLocator::~TLocator() = default;

// ExecSearch calls this before the form runs, so the text is also kept for onInitDialog to put on
// the sizer.
void TLocator::setSizerCaption(const std::string& caption) {
  caption_ = caption;
  if (auto* s = widgetOf<mapcontrol::tsizer>(*this, Sizer)) s->setCaption(caption);
}

int TLocator::inputOf(int tab) const { return LbAddress + 2 * tab + 1; }

bool TLocator::onInitDialog() {
  // The sizer covers the whole form and has to lie below the other controls. Only its caption
  // strip drags the window.
  if (auto* s = widgetOf<mapcontrol::tsizer>(*this, Sizer)) {
    s->setCaption(caption_);
    s->lower();
    platform::CaptionDrag::attach(s, [s](const QPoint& p) { return s->captionRect().contains(p.x(), p.y()); });
  }
  if (auto* e = platform::MaskedEdit::of(item(EdPhone))) e->setEditMask(kPhoneMask);
  item(Tabs).resetContent();
  for (const char* t : {" Address", " Place", " Zip", " Phone"}) item(Tabs).addString(t);
  MapFormHost* host = formHost();
  const int32_t coords = host ? host->coords() : CdLonLat;
  item(Tabs).addString(coords == CdLatLon ? " Lat/Lon" : " Lon/Lat");
  const auto examples = formatExamples(coords);
  for (int i = 0; i < 3; ++i) {
    item(ExCaption1 + 2 * i).setText(examples[size_t(i)].first);
    item(ExText1 + 2 * i).setText(qs(examples[size_t(i)].second));
  }
  // Puts back what keepTexts saved when the form was last closed.
  for (int tab = 0; tab < 5; ++tab) item(inputOf(tab)).setText(texts_[size_t(tab)]);
  item(List).setMeasureItemHandler([](int) { return 16; });
  item(List).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawCandidate(dc, info); });
  fillChoices(item(CbZoom), zoomItems(), zoomIndex_);
  item(LbZoom).show(zoomShown_);
  item(CbZoom).show(zoomShown_);
  item(CbMark).setCheck(LocatorMarkPoint() ? 1 : 0);
  // On showing: no result yet, nothing to accept.
  SetResult("");
  item(BtOk).enable(false);
  rows_.clear();
  item(List).resetContent();
  item(Tabs).setCurSel(tab_);
  showPage(tab_);
  centreOnScreen(this, true);
  return true;
}

// While the form is not visible only tab_ changes, and onInitDialog opens that page later.
void TLocator::selectTab(int tab) {
  if (tab < 0 || tab > TabLonLat) return;
  tab_ = tab;
  if (exists() && item(Tabs).exists() && isVisible()) {
    item(Tabs).setCurSel(tab);
    showPage(tab);
  }
}

void TLocator::showPage(int tab) {
  if (tab < 0 || tab > TabLonLat) return;
  tab_ = tab;
  pages_.show(*this, tab);
  // Candidates belong to the page that searched for them: OkClick looks at the current tab to
  // decide how a row is reordered. A change of page therefore drops them and locks Ok until the
  // next search.
  rows_.clear();
  item(List).resetContent();
  item(BtOk).enable(false);
  item(inputOf(tab)).setFocus();
}

// Runs before endDialog, while the form is still open, because ExecSearch needs the zoom
// afterwards. A zoom box without a selection is kept as item 0.
void TLocator::keepTexts() {
  for (int tab = 0; tab < 5; ++tab) texts_[size_t(tab)] = item(inputOf(tab)).text();
  zoomIndex_ = std::max(0, item(CbZoom).curSel());
  zoomMiles_ = choiceValue(item(CbZoom));
}

void TLocator::FindClick() {
  // The disabled Find button marks a running search, so a second call ends here. Each way out
  // below has to enable it again, also the early return for a coordinate.
  if (!item(BtFind).isEnabled()) return;
  item(BtFind).enable(false);
  {
    BusyCursor busy;
    rows_.clear();
    item(List).resetContent();
    const int tab = item(Tabs).curSel();
    const ShortStr text = ss(item(inputOf(tab)).text().trimmed());
    switch (tab) {
      case TabAddress: rows_ = SearchAddress(text); break;
      case TabPlace: rows_ = SearchPlace(text); break;
      case TabZip: rows_ = SearchZip(text); break;
      case TabPhone:
        if (auto* e = platform::MaskedEdit::of(item(EdPhone))) rows_ = SearchPhone(ss(e->maskedText()));
        break;
      case TabLonLat: {
        MapFormHost* host = formHost();
        ShortStr row;
        if (LonLatCandidate(text, host ? host->coords() : CdLonLat, row)) {
          // A typed point needs no choice: it is the result at once.
          SetResult(row);
          item(BtFind).enable(true);
          keepTexts();
          endDialog(1);
          return;
        }
        platform::beep();
        break;
      }
      default: break;
    }
    // After a search rows_ is never empty: the placeholder row says that nothing was found, and Ok
    // stays disabled for it. A list row and its candidate share the same index.
    if (rows_.empty()) rows_.push_back(kNoCandidates);
    for (const ShortStr& r : rows_) item(List).addString(qs(r));
    const bool none = rows_.size() == 1 && rows_[0] == kNoCandidates;
    item(BtOk).enable(!none);
    item(List).setCurSel(0);
    // On the coordinate page the list is hidden and must not take the focus.
    if (item(List).isShown()) item(List).setFocus();
  }
  item(BtFind).enable(true);
}

void TLocator::OkClick() {
  const int sel = item(List).curSel();
  keepTexts();
  // With no row to pick the form closes with 1 and leaves the current result as it is;
  // onInitDialog emptied it when the run began.
  if (sel < 0 || sel >= int(rows_.size()) || item(Tabs).curSel() == TabLonLat) {
    endDialog(1);
    return;
  }
  // A double click or Enter in the list gets here even while Ok is disabled, so the placeholder is
  // refused once more and the form stays open.
  if (rows_[size_t(sel)] == kNoCandidates) return;
  SetResult(ReorderedResult(rows_[size_t(sel)], item(Tabs).curSel() == TabZip));
  endDialog(1);
}

// The typed texts and the zoom are kept after Cancel too. The 2 tells ExecSearch not to move the
// view.
void TLocator::onCancel() {
  keepTexts();
  endDialog(2);
}

void TLocator::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Enter accepts the row only while the list has the focus; elsewhere it goes to the base class,
  // with Find as the default button of the template.
  if (enter && item(List).hasFocus()) {
    OkClick();
    return;
  }
  platform::Dialog::keyPressEvent(e);
}

void TLocator::drawCandidate(platform::Dc& dc, const platform::DrawItemInfo& info) {
  if (info.index < 0 || info.index >= int(rows_.size())) return;
  paintRowBackground(dc, info, platform::colors::white);
  dc.textOut(info.rect.left() + 2, info.rect.top() + 1, CandidateText(rows_[size_t(info.index)]).view());
}

TLocator* locatorForm() { return locatorSlot().get(); }

// Makes the form but does not show it; ExecSearch runs it. The same object is returned until
// FreeLocator.
TLocator* OpenLocator() {
  auto& slot = locatorSlot();
  if (!slot) {
    // No Qt parent: the map object frees the locator itself (FreeLocator) when it goes.
    slot = std::make_unique<TLocator>(nullptr);
  }
  return slot.get();
}

// The kept texts, tab and zoom go with the form, and pointers to it become invalid.
void FreeLocator() { locatorSlot().reset(); }

// The low three bits of tab choose the page, and 8 asks for the result alone. 10 is 8 + 2: the ZIP
// page opens and the view does not move. 5 to 7 hide the zoom choice and keep the last page, but
// an accepted row still moves the view.
int ExecSearch(const std::string& title, int32_t tab) {
  TLocator* form = OpenLocator();
  form->setSizerCaption(title);
  form->setZoomShown((tab & 7) < 5);
  if ((tab & 7) < 5) form->selectTab(tab & 7);
  const int result = form->runModal();
  MapFormHost* host = formHost();
  if (result == 1 && !(tab & 8)) {
    const ShortStr row = CurrentResult();
    MapUnit x = 0, y = 0;
    // Field 7 of a result row holds the coordinate pair. If it cannot be parsed, the scale, the
    // mark and the centre stay unchanged.
    if (ParseCoordPair(ShortStr(RowField(row, 7)), x, y)) {
      ViewSetScale(ScaleForMiles(form->zoomChoice()));
      // The mark is named after field 2 of an address row and field 3 of any other, cut to 40
      // characters.
      if (LocatorMarkPoint() && host)
        host->setMarkPoint(x, y, ShortStr(RowField(row, form->currentTab() == TLocator::TabAddress ? 2 : 3)).cut(40));
      ViewCenterOn(x, y);
    }
  }
  // Done after Cancel as well, and after the mark and the centre are set, so the redraw shows
  // both.
  if (host) host->redraw();
  return result;
}

}  // namespace mapsearch
