/*
 * Turns the questions of a download into calls on the shared prompt service. Text is converted to
 * QString, the sequence's own icon type is mapped to the platform's, and the answer comes back as
 * a bool or an optional path, so callers need no dialog types.
 */
#include "recorder/dialogs/downloadprompts.h"

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"

namespace recorder {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The switch has no default, so compilers can warn when a new icon is not handled; a value outside
// the enumeration gets no icon.
platform::MessageIcon iconOf(DownloadIcon icon) {
  switch (icon) {
    case DownloadIcon::Warning: return platform::MessageIcon::Warning;
    case DownloadIcon::Error: return platform::MessageIcon::Error;
    case DownloadIcon::Information: return platform::MessageIcon::Information;
  }
  return platform::MessageIcon::None;
}

}  // namespace

void showDownloadMessage(QWidget* owner, std::string_view text, std::string_view caption, DownloadIcon icon) {
  platform::PromptService::instance().messageBox(qs(text), qs(caption), iconOf(icon), platform::MessageButtons::Ok,
                                                 owner);
}

// Only the Yes button gives true; any other result counts as no.
bool askDownloadYesNo(QWidget* owner, std::string_view text, std::string_view caption, DownloadIcon icon) {
  return platform::PromptService::instance().messageBox(qs(text), qs(caption), iconOf(icon),
                                                        platform::MessageButtons::YesNo, owner) == platform::kIdYes;
}

std::optional<std::filesystem::path> askDownloadSavePath(QWidget* owner, std::string_view title,
                                                         std::string_view filter, std::string_view extension,
                                                         const std::string& proposedName,
                                                         const std::filesystem::path& folder) {
  platform::FileDialogRequest r;
  r.title = qs(title);
  r.filter = qs(filter);
  r.filterIndex = 1;
  r.defaultExtension = qs(extension);
  r.proposedName = QString::fromStdString(proposedName);
  r.folder = QString::fromStdString(folder.string());
  r.overwritePrompt = true;
  auto chosen = platform::PromptService::instance().saveFile(r, owner);
  // A cancelled dialog becomes an empty optional, which callers must check before using the path.
  if (!chosen) return std::nullopt;
  return std::filesystem::path(chosen->toStdString());
}

}  // namespace recorder
