/*
 * Shows the texts that an object query has gathered on two tab pages of one modal dialog. The
 * template lays both pages over the same area, the constructor assigns each page its controls, and
 * showPage brings one of them forward. The dialog keeps its own copy of the texts and writes them
 * into the controls when it initialises. InstallQueryDialog hooks all this into the shared query
 * state as a callback, so it has to run before the first query is to be displayed.
 */
#include "mapcontrol/search/dialogs/querydlg.h"

#include "mapcontrol/search/dialogs/mapformhost.h"

namespace mapsearch {

using platform::ControlKind;

namespace {

platform::DialogTemplate queryTemplate() {
  FormLayout f(2411, "Attributes of Selected Object", 330, 260);
  f.add(TQuery::Tabs, ControlKind::Tab, "", 6, 6, 318, 24);
  const struct {
    int cap, value;
    const char* caption;
  } details[] = {{TQuery::CapNo, TQuery::Lb2, "No:"},         {TQuery::CapName, TQuery::Lb1, "Name:"},
                 {TQuery::CapPlace, TQuery::Lb4, "Place:"},   {TQuery::CapCounty, TQuery::Lb5, "County:"},
                 {TQuery::CapState, TQuery::Lb7, "State:"},   {TQuery::CapZip, TQuery::Lb3, "Zip:"},
                 {TQuery::CapCountry, TQuery::Lb8, "Country:"}};
  // Rows are 20 apart, and the name takes two of them: No at 40, Name at 60, the second name at
  // 80, then Place at 100 and so on down to Country at 180.
  int y = 40;
  for (const auto& d : details) {
    f.add(d.cap, ControlKind::Static, d.caption, 14, y, 70, 14).add(d.value, ControlKind::Static, "", 90, y, 228, 14);
    y += 20;
    if (d.value == TQuery::Lb1) {
      f.add(TQuery::Lb6, ControlKind::Static, "", 90, y, 228, 14);
      y += 20;
    }
  }
  // A feature's description takes up to four lines.
  f.add(TQuery::CapFeature, ControlKind::Static, "Feature:", 14, 40, 70, 14)
      .add(TQuery::Label5, ControlKind::Static, "", 90, 40, 228, 56)
      .add(TQuery::CapFrom, ControlKind::Static, "From:", 14, 100, 70, 14)
      .add(TQuery::Lbfx, ControlKind::Static, "", 90, 100, 228, 14)
      .add(TQuery::Lbfy, ControlKind::Static, "", 90, 116, 228, 14)
      .add(TQuery::CapTo, ControlKind::Static, "To:", 14, 136, 70, 14)
      .add(TQuery::Lbtx, ControlKind::Static, "", 90, 136, 228, 14)
      .add(TQuery::Lbty, ControlKind::Static, "", 90, 152, 228, 14)
      .add(TQuery::Label7, ControlKind::Static, "", 14, 174, 150, 14)
      .add(TQuery::Label13, ControlKind::Static, "", 14, 196, 100, 14)
      .add(TQuery::Label14, ControlKind::Static, "", 118, 196, 100, 14)
      .add(TQuery::Label15, ControlKind::Static, "", 222, 196, 100, 14)
      .add(TQuery::Button1, ControlKind::PushButton, "&OK", 146, 228, 84, 25, platform::kStyleDefault)
      .add(TQuery::Button2, ControlKind::PushButton, "&Cancel", 240, 228, 84, 25);
  return f.done();
}

}  // namespace

// The tab control and the two buttons belong to neither page list, as they serve both pages. A new
// control needs an entry in one of the lists to follow the tabs.
TQuery::TQuery(const TQueryTexts& texts, QWidget* owner) : platform::Dialog(queryTemplate(), owner), texts_(texts) {
  pages_.addPage({CapNo, Lb2, CapName, Lb1, Lb6, CapPlace, Lb4, CapCounty, Lb5, CapState, Lb7, CapZip, Lb3, CapCountry, Lb8});
  pages_.addPage({CapFeature, Label5, CapFrom, Lbfx, Lbfy, CapTo, Lbtx, Lbty, Label7, Label13, Label14, Label15});
  addCommand(Tabs, [this] { showPage(item(Tabs).curSel()); }, platform::Notify::SelectionChanged);
  addCommand(Button1, [this] { endDialog(1); });
  addCommand(Button2, [this] { endDialog(2); });
}

TQuery::~TQuery() = default;

bool TQuery::onInitDialog() {
  item(Tabs).resetContent();
  item(Tabs).addString("Details");
  item(Tabs).addString("Other Attributes");
  item(Button1).widget()->setToolTip("Query Another Object");
  item(Button2).widget()->setToolTip("Exit from Dialog");
  const TQueryTexts& t = texts_;
  const std::pair<int, const ShortStr*> values[] = {
      {Lb2, &t.lb2},     {Lb1, &t.lb1},     {Lb6, &t.lb6},     {Lb4, &t.lb4},         {Lb5, &t.lb5},
      {Lb7, &t.lb7},     {Lb3, &t.lb3},     {Label5, &t.label5}, {Lbfx, &t.lbfx},     {Lbfy, &t.lbfy},
      {Lbtx, &t.lbtx},   {Lbty, &t.lbty},   {Label7, &t.label7}, {Label13, &t.label13}, {Label14, &t.label14},
      {Label15, &t.label15}};
  for (const auto& [id, text] : values) item(id).setText(qs(*text));
  // Must come before showPage, so that the first display of the page already leaves an unused
  // second name line hidden.
  pages_.keepHidden(*this, Lb6, !t.lb6Visible);
  showPage(0);
  return true;
}

void TQuery::showPage(int page) { pages_.show(*this, page, Tabs); }

void InstallQueryDialog() {
  // The host is looked up on each call, so the dialog is owned by the map that is current when the
  // query runs, or has no owner without one. The modal result is dropped: both buttons simply end
  // the dialog here.
  queryState().show = [](const TQueryTexts& texts) {
    MapFormHost* host = formHost();
    TQuery d(texts, host ? host->formOwner() : nullptr);
    d.runModal();
  };
}

}  // namespace mapsearch
