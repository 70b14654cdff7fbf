#pragma once
// Where Google Earth is: the "GOOGLEEARTH.EXE" value under a program's settings key, chosen by the
// user in an open-file dialog. The advanced set-up's Browse button (viewer and companion) and the
// viewer's not-found question share this one routine.
#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace recorder {

inline constexpr const char* kGoogleEarthValue = "GOOGLEEARTH.EXE";

// True for an absolute path of an existing file that may be executed.
bool isRunnableProgram(const QString& path);

// An open-file dialog "Locate Google Earth" owned by `owner`; a chosen program that can be run is
// stored as "GOOGLEEARTH.EXE" under `settingsKey` (current user) and returned. Cancel, or a file
// that is not a program (after saying so), returns nothing and stores nothing. A failed store is
// told, and the program is still returned for this time.
std::optional<QString> BrowseAndStoreGoogleEarth(QWidget* owner, const std::string& settingsKey);

}  // namespace recorder
