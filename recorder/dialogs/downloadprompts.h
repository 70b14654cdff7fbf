#pragma once
// What a download asks of its user, put over the window that runs it: a notice with one of the
// sequence's icons, a yes-or-no question, and the dialog that names the file to save.
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "recorder/downloadsequence.h"

namespace recorder {

void showDownloadMessage(QWidget* owner, std::string_view text, std::string_view caption, DownloadIcon icon);
bool askDownloadYesNo(QWidget* owner, std::string_view text, std::string_view caption, DownloadIcon icon);
// The save dialog with an overwrite prompt, on the first filter; no path when it was cancelled.
std::optional<std::filesystem::path> askDownloadSavePath(QWidget* owner, std::string_view title,
                                                         std::string_view filter, std::string_view extension,
                                                         const std::string& proposedName,
                                                         const std::filesystem::path& folder);

}  // namespace recorder
