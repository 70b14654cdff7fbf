#include "recorder/dialogs/googleearthpath.h"

#include <QFileInfo>

#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"

namespace recorder {

bool isRunnableProgram(const QString& path) {
  const QFileInfo info(path);
  return info.isAbsolute() && info.exists() && info.isFile() && info.isExecutable();
}

std::optional<QString> BrowseAndStoreGoogleEarth(QWidget* owner, const std::string& settingsKey) {
  // Programs here have no ".exe": no default extension is added, and the proposal is where the
  // Linux build of Google Earth installs itself.
  platform::FileDialogRequest r;
  r.title = QStringLiteral("Locate Google Earth");
  r.filter = QStringLiteral("Programs (*)|*||");
  r.filterIndex = 1;
  r.proposedName = QStringLiteral("/opt/google/earth/pro/google-earth-pro");
  r.overwritePrompt = false;
  auto& prompts = platform::PromptService::instance();
  const auto chosen = prompts.openFile(r, owner);
  if (!chosen) return std::nullopt;
  if (!isRunnableProgram(*chosen)) {
    prompts.messageBox(QStringLiteral("\"%1\" is not a program that can be run.").arg(*chosen),
                       QStringLiteral("Locate Google Earth"), platform::MessageIcon::Warning,
                       platform::MessageButtons::Ok, owner);
    return std::nullopt;
  }
  const platform::Status stored =
      platform::Settings::currentUser(settingsKey).writeString(kGoogleEarthValue, chosen->toStdString());
  if (!stored) {
    // The program is used this time all the same; only remembering it failed.
    prompts.messageBox(QStringLiteral("The Google Earth path could not be saved.\r\n%1")
                           .arg(QString::fromStdString(stored.message())),
                       QStringLiteral("Locate Google Earth"), platform::MessageIcon::Warning,
                       platform::MessageButtons::Ok, owner);
  }
  return *chosen;
}

}  // namespace recorder
