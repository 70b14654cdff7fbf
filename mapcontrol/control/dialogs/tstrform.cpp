/*
 * Edits the name and road type of a user street, and manages the whole street layer through a
 * menu. Name and type go into the engine's shared edit state as the user changes them, while
 * adding, modifying or deleting is left to the caller, who acts on the code the form ends with.
 * Menu commands meet in runCommand and work on the layer at once, with the form staying open
 * except after Exit. The file commands share the name held by StreetFileName, which outlives the
 * form. The caller must have the edit state ready before the form is shown, since fillForm reads
 * it.
 */
#include "mapcontrol/control/dialogs/tstrform.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <map>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "platform/gui/promptservice.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::PromptService;

constexpr int kMenuHeight = 20;
constexpr const char* kStreetFilter = "Streets (*.STR)|*.str";

// One row describes one radio button: its control id, its texts and the engine's code for the
// type. The buttons, their hints and both lookups are driven from this table, so a new type needs
// a row here and room in the group box.
struct RoadType {
  int id;
  const char* caption;
  const char* hint;
  int32_t code;
};
const RoadType kRoadTypes[] = {
    {TStrForm::IdRb1, "&Interstate", "Limited Access Highways", 50},
    {TStrForm::IdRb2, "&Primary Highway", "Major US and State Highways", 59},
    {TStrForm::IdRb3, "&Major Road", "Secondary Roads and Routes", 68},
    {TStrForm::IdRb4, "Mi&nor Road", "Neighborhood Roads", 77},
    {TStrForm::IdRb5, "&Ramps", "Access Ramps", 93},
};

// An entry without text becomes a separator, and its id of 0 is not used.
struct MenuEntry {
  int id;
  const char* text;
  const char* hint;
};
const MenuEntry kFileMenu[] = {
    {TStrForm::IdNew, "&New", "Clear User Streets from Memory"},
    {0, nullptr, nullptr},
    {TStrForm::IdOpen, "&Open Street File", "Open A New Streets File"},
    {TStrForm::IdSave, "&Save", "Save Current Streets"},
    {TStrForm::IdSaveAs, "Save &As ...", "Save User Streets Layer to new File"},
    {TStrForm::IdImport, "&Import", "Merge Street File into User Street Layer"},
    {0, nullptr, nullptr},
    {TStrForm::IdExit, "&Exit", "Exit This Dialog."},
};
const MenuEntry kOptionsMenu[] = {
    {TStrForm::IdZoomAll, "&Zoom All", "Zoom To Bounds of Streets"},
    {0, nullptr, nullptr},
    {TStrForm::IdAttach, "&Attach", "Attach to Nearest Street"},
    {TStrForm::IdOrtho, "&Ortho", "Street Horiz/Vert"},
};

// Shows a widget's hint (its tool tip, as the form set it last) in the status panel while the
// pointer is over it.
class HintWatcher : public QObject {
 public:
  // The watched widget is also the parent, so w_ stays valid for as long as the watcher exists.
  HintWatcher(QWidget* w, std::function<void(const QString&)> show) : QObject(w), w_(w), show_(std::move(show)) {
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The tip is read on each entry and not stored, because fillForm changes the one on the Apply
    // button with the mode.
    if (e->type() == QEvent::Enter) show_(w_->toolTip());
    if (e->type() == QEvent::Leave) show_({});
    return QObject::eventFilter(o, e);
  }

 private:
  QWidget* w_;
  std::function<void(const QString&)> show_;
};

mapengine::UserStreetState& streets() { return mapengine::userStreetState(); }

platform::FileDialogRequest streetFileRequest(const QString& title) {
  platform::FileDialogRequest r;
  r.title = title;
  r.filter = QString::fromLatin1(kStreetFilter);
  r.defaultExtension = QStringLiteral("str");
  return r;
}

}  // namespace

// A function-level static, so the name survives from one showing of the editor to the next.
// Callers assign through the reference; an empty name means that the layer has no file yet and
// makes save() ask for one.
std::string& StreetFileName() {
  static std::string name;
  return name;
}

TStrForm::TStrForm(DialogHost& host, int mode, QWidget* parent)
    : FormDialog(QStringLiteral("Street Editor"), kWidth, kHeight, parent), host_(host), mode_(mode) {
  // Set before the form is shown, because Qt hides a visible widget when its window flags change.
  setWindowFlag(Qt::Tool, true);
}

TStrForm::~TStrForm() = default;

// Gives 0 for a code without a button; for example 68 gives IdRb3, but 60 gives 0.
int TStrForm::buttonOfType(int32_t type) {
  for (const RoadType& r : kRoadTypes)
    if (r.code == type) return r.id;
  return 0;
}

// The inverse of buttonOfType, with 0 for an id that is not a road type button.
int32_t TStrForm::typeOfButton(int id) {
  for (const RoadType& r : kRoadTypes)
    if (r.id == id) return r.code;
  return 0;
}

// Looks among the controls first and then among the menu actions, which keep their hint as a
// status tip and their id as data. An id found in neither gives an empty string.
QString TStrForm::hint(int id) const {
  if (QWidget* w = item(id).widget()) return w->toolTip();
  if (menu_)
    for (QAction* a : menu_->findChildren<QAction*>())
      if (a->data().toInt() == id) return a->statusTip();
  return {};
}

bool TStrForm::menuChecked(int id) const {
  // The search has to be recursive, as findChildren is by default, because the actions belong to
  // the submenus and not to the menu bar.
  if (menu_)
    for (QAction* a : menu_->findChildren<QAction*>())
      if (a->data().toInt() == id) return a->isChecked();
  return false;
}

void TStrForm::buildForm() {
  // Building the form again replaces the old menu bar; on a null pointer the delete does nothing.
  delete menu_;
  menu_ = new QMenuBar(this);
  menu_->setGeometry(0, 0, kWidth, kMenuHeight);
  auto fill = [this](QMenu* m, const MenuEntry* entries, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const MenuEntry& e = entries[i];
      if (!e.text) {
        m->addSeparator();
        continue;
      }
      QAction* a = m->addAction(QString::fromLatin1(e.text));
      // The id stored here is how hint, menuChecked, fillForm and runCommand find the action
      // again.
      a->setData(e.id);
      a->setStatusTip(QString::fromLatin1(e.hint));
      // The id and hint are copied because the handlers run long after this loop has ended.
      const int id = e.id;
      const QString hintText = a->statusTip();
      QObject::connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
      QObject::connect(a, &QAction::hovered, this, [this, hintText] { showHint(hintText); });
      if (id == IdAttach || id == IdOrtho) a->setCheckable(true);
    }
  };
  fill(menu_->addMenu(QStringLiteral("&File")), kFileMenu, std::size(kFileMenu));
  fill(menu_->addMenu(QStringLiteral("&Options")), kOptionsMenu, std::size(kOptionsMenu));
  menu_->show();

  // The rows below are placed from here, 22 pixels down, to stay clear of the menu bar, which is
  // an ordinary child at the top of the form.
  const int y0 = kMenuHeight + 2;
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Road Name:"), QRect(6, y0, 70, 14));
  add(IdName, ControlKind::Edit, {}, QRect(6, y0 + 14, 214, 20));
  add(IdTypeGroup, ControlKind::GroupBox, QStringLiteral(" Road Type "), QRect(6, y0 + 38, 130, 100));
  // Takes the same rectangle as the road type group. It starts hidden, and fillForm shows one or
  // the other.
  add(IdNoStreet, ControlKind::Static, QStringLiteral("No Street Defined"), QRect(6, y0 + 38, 130, 100),
      platform::kStyleCentre | platform::kStyleBorder | platform::kStyleHidden);
  // Only the first button carries the group style, so the five count as one group. The last starts
  // at 22 + 54 + 64 = 140 and ends at 156, inside the box that ends at 160.
  for (size_t i = 0; i < std::size(kRoadTypes); ++i)
    add(kRoadTypes[i].id, ControlKind::RadioButton, QString::fromLatin1(kRoadTypes[i].caption),
        QRect(14, y0 + 54 + 16 * int(i), 118, 16), i == 0 ? uint32_t(platform::kStyleGroup) : 0u);
  add(IdApply, ControlKind::PushButton, QStringLiteral("&Add"), QRect(142, y0 + 42, 78, 24));
  add(IdDelete, ControlKind::PushButton, QStringLiteral("&Delete"), QRect(142, y0 + 70, 78, 24));
  add(IdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(142, y0 + 98, 78, 24));
  add(IdFilename, ControlKind::Static, QStringLiteral("Filename"), QRect(142, y0 + 124, 80, 28));
  add(IdStatus, ControlKind::Static, {}, QRect(0, kHeight - 17, kWidth, 17), platform::kStyleBorder);

  const std::pair<int, const char*> hints[] = {{IdName, "Name of Street"},
                                               {IdApply, "Add Current Street To Database"},
                                               {IdDelete, "Delete Selected Street(s)"},
                                               {IdCancel, "Exit Dialog"}};
  for (const auto& [id, text] : hints) item(id).widget()->setToolTip(QString::fromLatin1(text));
  for (const RoadType& r : kRoadTypes) item(r.id).widget()->setToolTip(QString::fromLatin1(r.hint));
  auto show = [this](const QString& text) { showHint(text); };
  for (const auto& [id, text] : hints) new HintWatcher(item(id).widget(), show);
  for (const RoadType& r : kRoadTypes) new HintWatcher(item(r.id).widget(), show);

  // Every change is stored at once, cut to the engine's longest name, so the edit state is up to
  // date whichever way the form ends.
  addCommand(IdName, [this] {
    streets().edit.name = mapengine::ShortStr(item(IdName).text().toStdString()).cutTo(
        mapengine::UserStreetState::kNameMax);
  }, platform::Notify::Changed);
  // Return in the name does the same as the Apply button. fillForm disables the edit together with
  // that button, so this cannot happen when there is no street to apply to.
  onReturnKey(item(IdName).widget(), [this] {
    hide();
    endDialog(Applied);
  });
  for (const RoadType& r : kRoadTypes) {
    const int32_t code = r.code;
    // The type goes to the engine on the click itself, so no handler has to read the radio buttons
    // when the form closes.
    addCommand(r.id, [code] { mapengine::SetStreetType(code); });
  }
  // These buttons only choose the end code. Nothing is added or deleted here, and name or type
  // changes already stored are not taken back by Cancel.
  for (const auto& [id, result] : {std::pair{IdApply, Applied}, {IdDelete, Deleted}, {IdCancel, Cancelled}}) {
    const int end = result;
    addCommand(id, [this, end] {
      hide();
      endDialog(end);
    });
  }
}

// Brings the controls in line with the mode and the engine's state. Only SeAdded and SeSelected
// have a street to edit; in other modes the name and Apply are disabled and "No Street Defined"
// covers the type group. Delete needs SeSelected, as a street being added is not in the layer yet.
void TStrForm::fillForm() {
  platform::DialogItem apply = item(IdApply);
  if (mode_ == SeAdded) {
    apply.setText(QStringLiteral("&Add"));
    apply.widget()->setToolTip(QStringLiteral("Add current street to User Layer"));
  } else if (mode_ == SeSelected) {
    apply.setText(QStringLiteral("&Modify"));
    apply.widget()->setToolTip(QStringLiteral("Modify name and attributes of Street(s)"));
  }
  {
    // Without the blocker, setting the text would run the Changed command and write the name
    // straight back to the edit state.
    const QSignalBlocker quiet(item(IdName).widget());
    item(IdName).setText(QString::fromStdString(streets().edit.name.str()));
  }
  const bool street = mode_ == SeAdded || mode_ == SeSelected;
  apply.enable(street);
  item(IdName).enable(street);
  item(IdDelete).enable(mode_ == SeSelected);
  item(IdTypeGroup).show(street);
  for (const RoadType& r : kRoadTypes) item(r.id).show(street);
  item(IdNoStreet).show(!street);

  setWindowTitle(QStringLiteral("Street Editor (#%1)").arg(mapengine::UserStreetCount()));
  // A one-point label (15) is a street of the first type here.
  int32_t type = mapengine::GetStreetType();
  if (type == mapengine::kLabelRoadType) type = 50;
  // The type is written back so that the engine agrees with the button checked below even if the
  // user clicks none: a label's 15 becomes 50, "Interstate". A code outside the table leaves all
  // the buttons unchecked.
  mapengine::SetStreetType(type);
  for (const RoadType& r : kRoadTypes) item(r.id).setCheck(r.code == type ? 1 : 0);

  if (menu_)
    for (QAction* a : menu_->findChildren<QAction*>()) {
      // The two options live in the engine's state, so the check marks have to be taken from there
      // each time the form is filled.
      if (a->data().toInt() == IdAttach) a->setChecked(streets().SnapToStreets);
      if (a->data().toInt() == IdOrtho) a->setChecked(streets().OrthoMode);
    }
}

void TStrForm::showHint(const QString& text) { item(IdStatus).setText(text); }

void TStrForm::showFileName() {
  // Only the last part of the path is shown, as the label is narrow: "/maps/town.str" reads
  // "Filename: ..\town.str".
  const std::string name = std::filesystem::path(StreetFileName()).filename().string();
  item(IdFilename).setText(QString::fromStdString("Filename: ..\\" + name));
}

bool TStrForm::onCommand(int id, platform::Notify code) {
  // Takes only clicks whose id lies from IdNew to IdOrtho, so the menu ids must stay within that
  // range. Returning false leaves other commands unhandled here.
  if (code != platform::Notify::Clicked || id < IdNew || id > IdOrtho) return false;
  runCommand(id);
  return true;
}

void TStrForm::onCancel() {
  // Escape (and the menu's Exit) close without a result that deletes anything.
  hide();
  // Differs from the Cancelled code of the Cancel button, so the caller can tell the two apart.
  endDialog(Closed);
}

void TStrForm::onCloseBox() { onCancel(); }

// The single place where menu commands are carried out, reached from the menu's actions and from
// onCommand. Unknown ids are ignored.
void TStrForm::runCommand(int id) {
  switch (id) {
    case IdNew: newLayer(); break;
    case IdOpen: openFile(); break;
    case IdSave: save(); break;
    case IdSaveAs: saveAs(); break;
    case IdImport: import(); break;
    case IdExit: onCancel(); break;
    case IdZoomAll:
      mapengine::ZoomUserStreets();
      host_.RepaintNow();
      break;
    case IdAttach:
    case IdOrtho: {
      // A reference into the engine's state, so the flip below takes effect at once.
      bool& flag = id == IdAttach ? streets().SnapToStreets : streets().OrthoMode;
      flag = !flag;
      if (menu_)
        for (QAction* a : menu_->findChildren<QAction*>())
          if (a->data().toInt() == id) a->setChecked(flag);
      break;
    }
    default: break;
  }
}

void TStrForm::newLayer() {
  // An empty layer returns without a question, and the file name is then kept as well.
  if (mapengine::UserStreetCount() <= 0) return;
  if (PromptService::instance().messageBox(QStringLiteral("Clear User Street Layer.  Are you sure?"),
                                           QStringLiteral(" New File Warning"), MessageIcon::Question,
                                           MessageButtons::YesNo, this) != platform::kIdYes)
    return;
  mapengine::ClearUserStreets();
  // The new layer has no file yet: "&Save" must not overwrite the old one with it.
  StreetFileName().clear();
  item(IdFilename).setText(QStringLiteral("Filename"));
  host_.RepaintNow();
}

// Replaces the layer with a file's streets. The order matters: the old layer is offered for saving
// first, then the file is chosen, and only then is the layer cleared, so backing out of the file
// dialog loses nothing.
void TStrForm::openFile() {
  if (mapengine::UserStreetCount() > 0) {
    const int answer = PromptService::instance().messageBox(QStringLiteral("Save User Street Layer?"),
                                                            QStringLiteral("Open File Warning"), MessageIcon::Warning,
                                                            MessageButtons::YesNo, this);
    // A save that was cancelled or failed stops the opening, so the streets the user wanted to
    // keep stay in memory. Answering No goes on without saving.
    if (answer == platform::kIdYes && !saveAs()) return;
  }
  const auto path = PromptService::instance().openFile(streetFileRequest(QStringLiteral("Open Street File")), this);
  if (!path) return;
  host_.Refresh();
  // Loading adds to what is in memory, as import() relies on, so the old streets must be cleared
  // first.
  mapengine::ClearUserStreets();
  StreetFileName() = path->toStdString();
  showFileName();
  mapengine::LoadStreetFile(StreetFileName());
  // The zoom is optional, but the repaint below happens either way, since the layer has changed.
  if (PromptService::instance().messageBox(QStringLiteral("Zoom To Street Layer Extents"), QStringLiteral("Question"),
                                           MessageIcon::Question, MessageButtons::YesNo, this) == platform::kIdYes)
    mapengine::ZoomUserStreets();
  host_.RepaintNow();
}

void TStrForm::save() {
  // A layer without a file goes through saveAs, which asks for a name and reports its own errors.
  if (StreetFileName().empty()) {
    saveAs();
    return;
  }
  if (const platform::Status s = mapengine::SaveStreetFile(StreetFileName()); !s) {
    PromptService::instance().messageBox(
        QStringLiteral("The streets were not saved: %1").arg(QString::fromStdString(s.message())),
        QStringLiteral("Street Editor"), MessageIcon::Warning, MessageButtons::Ok, this);
  }
}

// Returns true only when the file was written; openFile depends on this before it clears the
// layer. A cancelled dialog and a failed write both give false, but only the failure shows a
// message.
bool TStrForm::saveAs() {
  platform::FileDialogRequest r = streetFileRequest(QStringLiteral("Save Street File"));
  // Asks before replacing a file that exists, which save() does not do because it writes to the
  // layer's own file.
  r.overwritePrompt = true;
  r.proposedName = QString::fromStdString(StreetFileName());
  const auto path = PromptService::instance().saveFile(r, this);
  if (!path) return false;
  StreetFileName() = path->toStdString();
  showFileName();
  if (const platform::Status s = mapengine::SaveStreetFile(StreetFileName()); !s) {
    PromptService::instance().messageBox(
        QStringLiteral("The streets were not saved: %1").arg(QString::fromStdString(s.message())),
        QStringLiteral("Street Editor"), MessageIcon::Warning, MessageButtons::Ok, this);
    return false;
  }
  return true;
}

// Loads like openFile but without clearing, so the file's streets join those in memory.
// StreetFileName is left alone, so a later Save writes the merged layer to the file it had before,
// or asks for one if it had none.
void TStrForm::import() {
  const auto path =
      PromptService::instance().openFile(streetFileRequest(QStringLiteral("Import Street File")), this);
  if (!path) return;
  mapengine::LoadStreetFile(path->toStdString());
  host_.RepaintNow();
}

// The mode is fixed for the life of the form, which is destroyed on return. The result is the code
// passed to endDialog, such as Applied, Deleted, Cancelled or Closed.
int ShowStreetEditor(DialogHost& host, int mode) {
  TStrForm form(host, mode, host.dialogParent());
  return form.runModal();
}

}  // namespace mapcontrol
