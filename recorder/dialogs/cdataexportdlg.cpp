#include "recorder/dialogs/cdataexportdlg.h"

#include <QFileInfo>
#include <QPointer>

#include "platform/core/numbers.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
// km/h to the display unit's speed.
constexpr double kFromKmh[] = {1.0, 0.621371192237334, 0.5399568034557235};
constexpr double kToKmh[] = {1.0, 1.609344, 1.852};
int unitIndex(int displayUnit) { return displayUnit >= 0 && displayUnit <= 2 ? displayUnit : 1; }
}  // namespace

platform::DialogTemplate CDataExportDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Data Export";
  t.size = QSize(236, 118);
  auto c = [&t](int id, ControlKind k, QString text, uint32_t style, QRect r) {
    t.controls.push_back(ControlTemplate{id, k, std::move(text), style, r});
  };
  c(kIdAll, ControlKind::RadioButton, "Export all", platform::kStyleGroup, QRect(10, 10, 100, 10));
  c(kIdHighSpeed, ControlKind::RadioButton, "Export high speed samples  ", 0, QRect(10, 24, 120, 10));
  c(kIdLimitLabel, ControlKind::Static, "Export samples with speed higher than:", 0, QRect(22, 40, 134, 10));
  c(kIdLimit, ControlKind::Edit, "", 0, QRect(158, 38, 36, 13));
  c(kIdUnit, ControlKind::Static, "", 0, QRect(198, 40, 30, 10));
  c(platform::kIdStatic, ControlKind::Static, "Export data time zone:", 0, QRect(10, 62, 90, 10));
  c(kIdLocalTime, ControlKind::RadioButton, "Local Time", platform::kStyleGroup, QRect(104, 62, 56, 10));
  c(kIdUtc, ControlKind::RadioButton, "UTC (GMT)", 0, QRect(164, 62, 60, 10));
  c(platform::kIdOk, ControlKind::PushButton, "Export", 0, QRect(118, 96, 50, 14));
  c(platform::kIdCancel, ControlKind::PushButton, "Exit", platform::kStyleDefault, QRect(176, 96, 50, 14));
  return t;
}

CDataExportDlg::CDataExportDlg(const CTrackApi& store, ViewerAppSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent), store_(store), settings_(settings) {
  addCommand(kIdAll, [this] { enableLimit(false); });
  addCommand(kIdHighSpeed, [this] { enableLimit(true); });
}

TextExportOptions CDataExportDlg::optionsOf(const ViewerAppSettings& s) {
  TextExportOptions o;
  o.exportAll = s.exportAll == 1 ? 1 : 0;
  o.speedLimitKmh = s.exportSpeedLimit;
  o.localTime = s.exportTimezone != 0 ? 1 : 0;
  o.quoteCoordinates = s.etc;
  o.displayUnit = unitIndex(s.displayUnit);
  return o;
}

int CDataExportDlg::FormatLine(int index, std::string& line) const {
  return formatExportLine(store_, index, optionsOf(settings_), line);
}

void CDataExportDlg::enableLimit(bool on) {
  for (int id : {kIdLimitLabel, kIdLimit, kIdUnit}) item(id).enable(on);
}

bool CDataExportDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  const int unit = unitIndex(settings_.displayUnit);
  item(kIdUnit).setText(unit == 0 ? "kmh" : unit == 1 ? "mph" : "knots");
  item(kIdLimit).setText(QString::fromStdString(platform::cformat("%5.1f", settings_.exportSpeedLimit * kFromKmh[unit])));
  const bool all = settings_.exportAll == 1;
  item(kIdAll).setCheck(all ? 1 : 0);
  item(kIdHighSpeed).setCheck(all ? 0 : 1);
  enableLimit(!all);
  item(kIdLocalTime).setCheck(settings_.exportTimezone == 1 ? 1 : 0);
  item(kIdUtc).setCheck(settings_.exportTimezone == 1 ? 0 : 1);
  return true;
}

void CDataExportDlg::onOK() {
  const int unit = unitIndex(settings_.displayUnit);
  if (item(kIdAll).check() == 1) {
    settings_.exportAll = 1;
  } else {
    settings_.exportAll = 0;
    settings_.exportSpeedLimit = platform::leadingDouble(item(kIdLimit).text().trimmed().toStdString()) * kToKmh[unit];
  }
  settings_.exportTimezone = item(kIdLocalTime).check() == 1 ? 1 : 0;

  auto& prompts = platform::PromptService::instance();
  platform::FileDialogRequest r;
  r.title = "Export Text File";
  r.filter = "Text Files (*.txt)|*.txt|All File (*.*)|*.*||";
  r.overwritePrompt = true;
  const std::optional<QString> chosen = prompts.saveFile(r, this);
  if (!chosen) return endDialog(platform::kIdOk);  // the settings keep what was chosen
  QString path = *chosen;
  if (!QFileInfo(path).fileName().contains('.')) path += ".txt";

  platform::Result<int64_t> written = [&] {
    platform::WaitCursor wait;
    return writeTextExport(store_, optionsOf(settings_), path.toStdString());
  }();
  if (!written) {
    // A failed export is said, and the dialog stays for another try.
    prompts.messageBox(QStringLiteral("The text export could not be written: %1").arg(QString::fromStdString(written.error().message)),
                       "Data Export", platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
    return;
  }
  // The editor may also give up on the file after it started (a desktop with no way to show it);
  // this dialog is gone by then, so the window below it hears of it.
  const QPointer<QWidget> below(parentWidget());
  const platform::Status opened = platform::Launcher::instance().open(
      platform::ProgramKind::TextEditor, QFileInfo(path).absoluteFilePath(), [below, path](const std::string& why) {
        platform::PromptService::instance().messageBox(
            QStringLiteral("The data were exported to %1, but the text editor could not show them: %2")
                .arg(path, QString::fromStdString(why)),
            "Data Export", platform::MessageIcon::Information, platform::MessageButtons::Ok, below);
      });
  if (!opened) {
    prompts.messageBox(QStringLiteral("The data were exported to %1, but the text editor could not be started: %2")
                           .arg(path, QString::fromStdString(opened.message())),
                       "Data Export", platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
  }
  endDialog(platform::kIdOk);
}

}  // namespace recorder
