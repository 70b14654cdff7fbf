/*
 * Moves folder paths between the engine's map settings and a row of edits, keyed by tags. The
 * edits are the working copy: the picker and the defaults button change only their text, and onOK
 * alone copies it back to the settings and then asks for the configuration to be saved. Tags 0 to
 * 3 have a setting behind them, while tag 6 has an edit but no setting, so loops that touch the
 * settings leave it out. Focus events on the edits drive the red highlight.
 */
#include "mapcontrol/control/dialogs/tqconfig.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/tpdlg.h"
#include "mapcontrol/engine/mapconfig.h"
#include "platform/core/files.h"
#include "platform/gui/promptservice.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;

const char* const kLabels[5] = {"Street Level (..\\States):", "Map Overlays (..\\Data1):",
                                "Landmarks (..\\Data2):", "Search files (..\\Data3):", "Help files (..\\Help):"};
// Indexed by row like kLabels, not by tag, so both arrays must keep the order of kTags.
const char* const kDefaultNames[5] = {"states", "data1", "data2", "data3", "help"};

// The tags have a gap, so tag 6 is row 4 while tags 0 to 3 equal their rows. An unknown tag such
// as 5 gives -1, which callers must test before indexing.
int rowOfTag(int tag) {
  for (int r = 0; r < 5; ++r)
    if (TQconfig::kTags[r] == tag) return r;
  return -1;
}

// Points into the shared settings themselves, so writing through the result changes them at once.
// It is null for tag 6, which is why callers dereference it only for tags 0 to 3.
std::string* folderOfTag(int tag) {
  mapengine::MapSettings& s = mapengine::mapSettings();
  switch (tag) {
    case 0: return &s.Path_states;
    case 1: return &s.Path_data1;
    case 2: return &s.Path_data2;
    case 3: return &s.Path_data3;
    default: return nullptr;
  }
}

// Entering an edit highlights it.
class FocusWatcher : public QObject {
 public:
  // The edit becomes the watcher's parent, so Qt deletes the watcher together with it.
  FocusWatcher(QWidget* w, TQconfig& owner, int tag) : QObject(w), owner_(owner), tag_(tag) {
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) owner_.highlight(tag_);
    // Passing the event on lets the edit handle its own focus change as usual.
    return QObject::eventFilter(o, e);
  }

 private:
  TQconfig& owner_;
  int tag_;
};

}  // namespace

TQconfig::TQconfig(QWidget* parent)
    : FormDialog(QStringLiteral("Configure Data Paths and Other Options..."), kWidth, kHeight, parent) {}

TQconfig::~TQconfig() = default;

std::string TQconfig::defaultFolder(int tag) {
  const int row = rowOfTag(tag);
  if (row < 0) return {};
  auto base = platform::userFolder(platform::UserFolder::Data, "Geodrel40");
  std::string dir = base ? base->string() : std::string();
  // The separator is added only to a non-empty base, so a missing user folder gives the relative
  // name "states" and not "/states".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + kDefaultNames[row];
}

void TQconfig::buildForm() {
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Define Location of Data "),
      QRect(8, 8, 339, 194));
  for (int r = 0; r < 5; ++r) {
    // Rows are 34 pixels apart: the last starts at 28 + 4 * 34 = 164 and its edit ends at 198,
    // just inside the group box that ends at 202.
    const int tag = kTags[r], y = 28 + r * 34;
    add(platform::kIdStatic, ControlKind::Static, QString::fromLatin1(kLabels[r]), QRect(16, y, 310, 14));
    platform::DialogItem edit = add(editId(tag), ControlKind::Edit, {}, QRect(16, y + 14, 290, 20));
    add(buttonId(tag), ControlKind::PushButton, QStringLiteral("..."), QRect(310, y + 14, 28, 20));
    addCommand(buttonId(tag), [this, tag] { pickFolder(tag); });
    new FocusWatcher(edit.widget(), *this, tag);
  }
  add(IdDefaults, ControlKind::PushButton, QStringLiteral("Set Default Data Paths"), QRect(8, 210, 160, 25));
  addCommand(IdDefaults, [this] { setDefaults(); });
  add(platform::kIdOk, ControlKind::PushButton, QStringLiteral("&Ok"), QRect(190, 240, 75, 25));
  add(platform::kIdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(272, 240, 75, 25));
}

void TQconfig::fillForm() {
  for (int tag : {0, 1, 2, 3}) item(editId(tag)).setText(QString::fromStdString(*folderOfTag(tag)));
  item(editId(6)).setText({});
  // The colours are set explicitly so that they are right even if no focus event arrives when the
  // form fills.
  highlight(0);
  item(editId(0)).setFocus();
}

void TQconfig::highlight(int tag) {
  highlighted_ = tag;
  // All the edits are recoloured each time, which also greys the one that was red before.
  for (int t : kTags) {
    QWidget* w = item(editId(t)).widget();
    if (!w) continue;
    QPalette p = w->palette();
    p.setColor(QPalette::Text, t == tag ? QColor(255, 0, 0) : QColor(128, 128, 128));
    w->setPalette(p);
  }
}

void TQconfig::pickFolder(int tag) {
  platform::DialogItem edit = item(editId(tag));
  const QRect over(frameGeometry().topLeft(), frameGeometry().size());
  const std::string chosen = SelectDataPath(edit.text().toStdString(), over);
  edit.setText(QString::fromStdString(chosen));
  // Pressing "..." moves no focus into the edit, so the row is highlighted here.
  highlight(tag);
}

void TQconfig::setDefaults() {
  for (int tag : kTags) item(editId(tag)).setText(QString::fromStdString(defaultFolder(tag)));
}

void TQconfig::onOK() {
  // The settings change before the save is tried, so a failed save still leaves the new folders in
  // force for this run, and the dialog closes with OK after the warning.
  for (int tag : {0, 1, 2, 3}) *folderOfTag(tag) = item(editId(tag)).text().toStdString();
  if (const platform::Status saved = mapengine::AutoSaveConfig(); !saved) {
    platform::PromptService::instance().messageBox(
        QStringLiteral("The data paths are set, but the configuration could not be saved: %1")
            .arg(QString::fromStdString(saved.message())),
        windowTitle(), platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  }
  hide();
  endDialog(platform::kIdOk);
}

int ShowConfigDialog(DialogHost& host) {
  TQconfig dialog(host.dialogParent());
  return dialog.runModal();
}

}  // namespace mapcontrol
