/*
 * Edits a list of road segments, held as text entries, and writes them to the user road file. The
 * constructor reads the file once into entries_; adding and deleting change only that list and the
 * list box until SaveClick writes it. A row number in the list box is also the index into
 * entries_, so each change is made to both. One editor lives in a static slot: OpenLineEditor
 * makes it, hiding it keeps the unsaved entries, and FreeLineEditor destroys it.
 */
#include "mapcontrol/search/dialogs/linedlg.h"

#include <QKeyEvent>
#include <QListWidget>

#include <memory>

#include "platform/core/textfields.h"
#include "mapcontrol/search/dialogs/mapformhost.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/userroads.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/toolwindow.h"

namespace mapsearch {

using platform::ControlKind;

// The order is that of the radio buttons from RbIState on and of the hints in onInitDialog: button
// RbIState + i stands for kClasses[i]. RbStreet, with i = 3, gives 14.
const int TLineDlg::kClasses[5] = {9, 10, 11, 14, 93};

namespace {

platform::DialogTemplate lineTemplate() {
  FormLayout f(2412, "Line Editor", 300, 330, platform::kDialogNoCaption);
  f.add(TLineDlg::Title, ControlKind::Static, "  Rte Editor", 0, 0, 300, 24, platform::kStyleBorder)
      .add(TLineDlg::BtAdd, ControlKind::PushButton, "Add", 110, 2, 60, 20)
      .add(TLineDlg::BtSave, ControlKind::PushButton, "Save", 172, 2, 60, 20)
      .add(TLineDlg::BtCancel, ControlKind::PushButton, "&Cancel", 234, 2, 62, 20)
      .add(TLineDlg::LbFrom, ControlKind::Static, "From:", 8, 34, 44, 14)
      .add(TLineDlg::EdFrom, ControlKind::Edit, "", 54, 30, 150, 21)
      .add(TLineDlg::LbTo, ControlKind::Static, "To:", 8, 60, 44, 14)
      .add(TLineDlg::EdTo, ControlKind::Edit, "", 54, 56, 150, 21)
      .add(TLineDlg::LbName, ControlKind::Static, "Name:", 8, 86, 44, 14)
      .add(TLineDlg::EdName, ControlKind::Edit, "", 54, 82, 150, 21)
      .add(TLineDlg::CkOneWay, ControlKind::CheckBox, "One Way", 212, 82, 84, 20)
      .add(TLineDlg::List, ControlKind::ListBox, "", 8, 110, 196, 190, platform::kStyleOwnerDrawFixed)
      .add(TLineDlg::RbIState, ControlKind::RadioButton, "I-State", 212, 110, 84, 20, platform::kStyleGroup)
      .add(TLineDlg::RbUsHwy, ControlKind::RadioButton, "US-Hwy", 212, 132, 84, 20)
      .add(TLineDlg::RbShCh, ControlKind::RadioButton, "SH/CH", 212, 154, 84, 20)
      .add(TLineDlg::RbStreet, ControlKind::RadioButton, "Street", 212, 176, 84, 20)
      .add(TLineDlg::RbRamp, ControlKind::RadioButton, "Ramp", 212, 198, 84, 20)
      .add(TLineDlg::Status, ControlKind::Static, "", 0, 306, 300, 24, platform::kStyleBorder);
  return f.done();
}

// Empty until OpenLineEditor fills it and again after FreeLineEditor, so users of lineEditor test
// the pointer for null.
std::unique_ptr<TLineDlg>& editorSlot() {
  static std::unique_ptr<TLineDlg> editor;
  return editor;
}

// The file the route calculation reads.
std::filesystem::path roadFile() {
  // The path is looked up at each call, so a save goes to the path in force at that moment, even
  // if the entries were read from another.
  const RouteState& st = routeState();
  return st.userRoadPath.empty() ? UserRoadsPath() : st.userRoadPath;
}

}  // namespace

TLineDlg::TLineDlg(QWidget* owner) : platform::Dialog(lineTemplate(), owner) {
  platform::makeToolWindow(this, true);
  addCommand(BtAdd, [this] { AddClick(); });
  addCommand(BtSave, [this] { SaveClick(); });
  addCommand(BtCancel, [this] { hide(); });
  addCommand(List, [this] { EntryDoubleClick(item(List).curSel()); }, platform::Notify::DoubleClicked);
  // i is copied into each handler, because the loop variable is gone by the time a button is
  // clicked.
  for (int i = 0; i < 5; ++i) addCommand(RbIState + i, [this, i] { class_ = kClasses[i]; });
  // The list as the user road file holds it.
  entries_ = ReadUserRoadEntries(roadFile());
}

TLineDlg::~TLineDlg() = default;

bool TLineDlg::onInitDialog() {
  if (QWidget* title = item(Title).widget()) {
    // The title strip spans the full width, also behind the Add, Save and Cancel buttons, so it
    // has to lie below them.
    title->lower();
    platform::CaptionDrag::attach(title);
  }
  const char* hints[] = {"Interstates", "US-Highways", "State & County Highways", "Simple Street", "Access Ramps"};
  for (int i = 0; i < 5; ++i) {
    item(RbIState + i).widget()->setToolTip(hints[i]);
    item(RbIState + i).setCheck(kClasses[i] == class_);
  }
  // drawEntry writes up to four lines, 14 apart from offset 2, which end at 58 and so fit into 60.
  item(List).setMeasureItemHandler([](int) { return 60; });
  item(List).setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) { drawEntry(dc, info); });
  refill();
  if (!entries_.empty()) {
    item(List).setCurSel(int(entries_.size()) - 1);
    if (auto* l = qobject_cast<QListWidget*>(item(List).widget())) l->scrollToBottom();
  }
  // A point of 0,0 counts as not set yet and leaves its field empty.
  item(EdFrom).setText(lastX_ || lastY_ ? QStringLiteral("%1,%2").arg(lastX_).arg(lastY_) : QString());
  item(EdTo).setText(prevX_ || prevY_ ? QStringLiteral("%1,%2").arg(prevX_).arg(prevY_) : QString());
  item(Status).setText(qs(status_));
  centreOnScreen(this, true);
  return true;
}

void TLineDlg::refill() {
  item(List).resetContent();
  for (const std::string& e : entries_) item(List).addString(qs(e));
}

std::string TLineDlg::statusText() const { return status_; }

// A code outside kClasses clears all five buttons, but it is still kept and goes into the next
// entry added.
void TLineDlg::setRoadClass(int classCode) {
  class_ = classCode;
  for (int i = 0; i < 5; ++i) item(RbIState + i).setCheck(kClasses[i] == classCode);
}

// Works as a queue of two points: the newest goes to From and the one before it moves to To. After
// 100,200 and then 300,400, From reads 300,400 and To reads 100,200. A third point makes 300,400
// the To end, so consecutive segments join up.
void TLineDlg::SetLineEnds(mapengine::MapUnit x, mapengine::MapUnit y) {
  prevX_ = lastX_;
  prevY_ = lastY_;
  lastX_ = x;
  lastY_ = y;
  item(EdFrom).setText(QStringLiteral("%1,%2").arg(lastX_).arg(lastY_));
  item(EdTo).setText(QStringLiteral("%1,%2").arg(prevX_).arg(prevY_));
}

void TLineDlg::AddClick() {
  const std::string name = str(item(EdName).text());
  // The name line ends the name at its first comma: a comma inside the name would leave no class
  // after it, and the reader would have to drop the road.
  if (name.find(',') != std::string::npos) {
    status_ = "Comma in name";
    item(Status).setText(qs(status_));
    platform::PromptService::instance().messageBox("A road name cannot hold a comma.", "Line Editor",
                                                   platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
    item(EdName).setFocus();
    return;
  }
  // TABs separate the four fields that EntryDoubleClick and drawEntry split again: "Pline 2",
  // "300,400", "100,200" and "(Main St,14)" for a street. The points are taken as the edit fields
  // show them, so values typed by hand count too.
  const std::string entry = "Pline 2\t" + str(item(EdFrom).text()) + "\t" + str(item(EdTo).text()) + "\t(" + name +
                            "," + std::to_string(class_) + ")";
  // The whole text is compared, so the same two points in reverse order, or with another name or
  // class, make a new entry.
  if (std::find(entries_.begin(), entries_.end(), entry) != entries_.end()) {
    status_ = "Duplicate";
    item(Status).setText(qs(status_));
    platform::beep();
    return;
  }
  // entries_ grows before the list box does, because drawEntry looks up the text of the new row
  // there.
  entries_.push_back(entry);
  item(List).addString(qs(entry));
  item(List).setCurSel(int(entries_.size()) - 1);
  status_ = "Num:" + std::to_string(entries_.size());
  item(Status).setText(qs(status_));
}

void TLineDlg::DeleteSelected() {
  const int sel = item(List).curSel();
  // Without a selected row there is nothing to delete, and an index outside the list must not
  // reach erase.
  if (sel < 0 || sel >= int(entries_.size())) return;
  entries_.erase(entries_.begin() + sel);
  item(List).deleteString(sel);
  status_ = "Num:" + std::to_string(entries_.size());
  item(Status).setText(qs(status_));
}

// Copies an entry back into the fields as the start of a new one. The entry itself and class_ stay
// as they are, so a following AddClick adds a second entry and does not replace the first.
void TLineDlg::EntryDoubleClick(int index) {
  if (index < 0 || index >= int(entries_.size())) return;
  const std::vector<std::string> f = platform::splitFields(entries_[size_t(index)]);
  if (f.size() > 1) item(EdFrom).setText(qs(f[1]));
  if (f.size() > 2) item(EdTo).setText(qs(f[2]));
  if (f.size() > 3) {
    const std::string& n = f[3];
    // The name lies between the bracket and the first comma. In "(Main St,14)" these stand at 0
    // and 8, which gives the 7 characters from position 1. Without a comma the rest of the field
    // is taken.
    const size_t open = n.find('('), comma = n.find(',');
    if (open != std::string::npos) item(EdName).setText(qs(n.substr(open + 1, comma == std::string::npos ? std::string::npos : comma - open - 1)));
  }
}

// Hands over the complete list, not just the changes. After a failure entries_ is untouched, so
// the user can try again.
bool TLineDlg::SaveClick() {
  const platform::Status s = WriteUserRoads(roadFile(), entries_);
  if (!s) {
    status_ = "Not saved";
    item(Status).setText(qs(status_));
    platform::PromptService::instance().messageBox(qs(s.message()), "Line Editor", platform::MessageIcon::Error,
                                                   platform::MessageButtons::Ok, this);
    return false;
  }
  status_ = "Num:" + std::to_string(entries_.size());
  item(Status).setText(qs(status_));
  return true;
}

void TLineDlg::keyPressEvent(QKeyEvent* e) {
  // Delete removes an entry only while the list has the focus; otherwise the key goes on to the
  // base class.
  if (e->key() == Qt::Key_Delete && item(List).hasFocus()) {
    DeleteSelected();
    return;
  }
  platform::Dialog::keyPressEvent(e);
}

void TLineDlg::drawEntry(platform::Dc& dc, const platform::DrawItemInfo& info) {
  // Painted before the index check, so a row without an entry still gets its background.
  paintRowBackground(dc, info, platform::colors::white);
  if (info.index < 0 || info.index >= int(entries_.size())) return;
  const platform::Rect r = rectOf(info.rect);
  dc.frameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, platform::Brush::solid(platform::colors::grey));
  const std::vector<std::string> f = platform::splitFields(entries_[size_t(info.index)]);
  for (size_t i = 0; i < 4 && i < f.size(); ++i) dc.textOut(r.left + 4, r.top + 2 + int(i) * 14, f[i]);
}

TLineDlg* lineEditor() { return editorSlot().get(); }

TLineDlg* OpenLineEditor() {
  auto& slot = editorSlot();
  if (!slot) {
    // No Qt parent: the map object frees the editor itself (FreeLineEditor) when it goes.
    slot = std::make_unique<TLineDlg>(nullptr);
  }
  // A hidden editor is shown again with the entries it had; a visible one is left alone.
  if (!slot->isVisible()) slot->create();
  return slot.get();
}

void SetLineEnds(mapengine::MapUnit x, mapengine::MapUnit y) {
  // A hidden editor takes the point as well, so the next segment starts from the latest points.
  if (TLineDlg* e = lineEditor()) e->SetLineEnds(x, y);
}

// Asks whenever an editor exists, visible or not, changed or not. It has to come before
// FreeLineEditor, which drops unsaved entries. The result of SaveClick is not needed here, as it
// reports a failure to the user itself.
void AskSaveRouteMods() {
  TLineDlg* e = lineEditor();
  if (!e) return;
  if (platform::PromptService::instance().messageBox("Save Route Mods?", " Warning!", platform::MessageIcon::Warning,
                                                     platform::MessageButtons::OkCancel, e) == platform::kIdOk)
    e->SaveClick();
}

// Pointers obtained from lineEditor or OpenLineEditor are invalid after this.
void FreeLineEditor() { editorSlot().reset(); }

}  // namespace mapsearch
