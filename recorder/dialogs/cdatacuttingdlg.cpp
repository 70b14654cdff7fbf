/*
 * Copies a chosen run of track points from the store into a new file. The point count is read
 * once, at construction; it fills the boxes and bounds the check on them, so the store should not
 * change while the dialog is open. Saving checks the range, asks for a name, writes the records
 * and closes the dialog, while a failed check or a cancelled prompt leaves it open.
 */
#include "recorder/dialogs/cdatacuttingdlg.h"

#include <algorithm>
#include <cctype>

#include "platform/core/files.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

platform::DialogTemplate CDataCuttingDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Tracking Data Cutting Utility";
  t.size = QSize(230, 112);
  auto c = [&t](int id, ControlKind k, QString text, uint32_t style, QRect r) {
    t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
  };
  c(platform::kIdStatic, ControlKind::Static, "Total data points:", 0, QRect(10, 10, 70, 10));
  c(kIdCount, ControlKind::Static, "", 0, QRect(84, 10, 60, 10));
  c(platform::kIdStatic, ControlKind::Static, "Start cutting point:", 0, QRect(10, 28, 70, 10));
  c(kIdStart, ControlKind::Edit, "", platform::kStyleNumber, QRect(84, 26, 60, 13));
  c(platform::kIdStatic, ControlKind::Static, "End cutting point:", 0, QRect(10, 46, 70, 10));
  c(kIdEnd, ControlKind::Edit, "", platform::kStyleNumber, QRect(84, 44, 60, 13));
  c(kIdPath, ControlKind::Edit, "", platform::kStyleReadOnly, QRect(10, 64, 154, 13));
  c(kIdBrowse, ControlKind::PushButton, "Browse", 0, QRect(170, 63, 50, 14));
  c(kIdSave, ControlKind::PushButton, "Save", 0, QRect(170, 25, 50, 14));
  c(platform::kIdOk, ControlKind::PushButton, "Exit", platform::kStyleDefault, QRect(170, 90, 50, 14));
  return t;
}

CDataCuttingDlg::CDataCuttingDlg(const CTrackApi& store, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), store_(store), count_(store.GetPointCount(0)) {
  addCommand(kIdSave, [this] { OnSave(); });
  addCommand(kIdBrowse, [] {});  // the template's Browse button has no function
}

bool CDataCuttingDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdCount).setNumber(count_);
  item(kIdStart).setText("1");
  // The initial range is the whole track. With a single point it reads 1 to 1, which OnSave
  // refuses because the end must lie after the start.
  item(kIdEnd).setNumber(count_);
  return true;
}

// Makes the name end in a known extension: "trip" and "trip.txt" both become "trip.qrv", while
// "trip.DAT" stays as it is because case is ignored in the comparison.
std::filesystem::path CDataCuttingDlg::savedName(const std::filesystem::path& chosen) {
  std::filesystem::path p = chosen;
  if (!p.has_extension()) {
    p += ".qrv";
    return p;
  }
  std::string ext = p.extension().string();
  // Taking unsigned char keeps tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != ".qrv" && ext != ".dat" && ext != ".flt") p.replace_extension(".qrv");
  return p;
}

void CDataCuttingDlg::OnSave() {
  auto& prompts = platform::PromptService::instance();
  auto say = [&](const char* text) {
    prompts.messageBox(text, windowTitle(), platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  };
  const int a = item(kIdStart).number(), b = item(kIdEnd).number();
  // Points are numbered from 1 in the boxes. With an empty track no start passes this test.
  if (a <= 0 || a > count_) return say(kBadStart);
  if (b <= 0 || b > count_) return say(kBadEnd);
  if (a >= b) return say(kEndNotAfterStart);
  platform::FileDialogRequest r;
  r.title = "Save Data File";
  r.filter = "QRV Files (*.qrv)|*.qrv|DAT Files (*.dat)|*.dat|FLT Files (*.flt)|*.flt|All File (*.*)|*.*||";
  r.overwritePrompt = true;
  const std::optional<QString> chosen = prompts.saveFile(r, this);
  if (!chosen) return;
  // The extension affects the name alone; the same record bytes are written for each file type.
  const std::filesystem::path path = savedName(chosen->toStdString());
  platform::WaitCursor wait;
  platform::AtomicFile file;
  platform::Status st = file.open(path);
  // The typed range includes both ends and the store counts from 0: 2 to 4 copies indexes 1, 2 and
  // 3, which is 192 bytes at 64 per record. The first failed write ends the loop.
  for (int i = a - 1; st && i <= b - 1; ++i) {
    TrackPointRecord r;
    // A record the store does not supply is passed over without a message, so the file can hold
    // fewer points than the range.
    if (!store_.GetFileRecord(i, &r)) continue;
    uint8_t bytes[64];
    recordToBytes(r, bytes);
    st = file.write(std::span<const uint8_t>(bytes, sizeof bytes));
  }
  // The commit is reached only if the open and every write succeeded, and its own failure is
  // reported by the same message.
  if (st) st = file.commit();
  // A file that could not be written whole is not left behind, and the dialog stays for another try.
  if (!st) return say(kCannotSave);
  endDialog(platform::kIdOk);
}

}  // namespace recorder
