#pragma once
// The recent-file list: at most N paths, newest first. Adding a path that is already listed moves
// it to the top instead of listing it twice; a path an exclusion rule refuses is never listed.
// The list is kept in the settings store as "File1" .. "FileN" under the program's
// "Recent File List" key, so it survives a restart.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/core/result.h"
#include "platform/core/settings.h"

namespace platform {

class RecentFileList {
 public:
  // `key` is the key that holds the entries ("Software\<maker>\<program>\Recent File List").
  RecentFileList(Settings key, int size);

  int capacity() const { return size_; }
  const QStringList& entries() const { return entries_; }
  int count() const { return int(entries_.size()); }
  QString entry(int index) const { return entries_.value(index); }

  // Adds a path (made absolute) at the top. False when the rule excludes it or it is empty.
  bool add(const QString& path);
  bool remove(const QString& path);
  void removeAt(int index);
  void clear() { entries_.clear(); }
  // A rule that refuses paths (true: never listed); listed paths it refuses are removed.
  void setExclusion(std::function<bool(const QString& path)> excluded);

  // Reads the entries from the settings store (missing or empty values are skipped).
  void load();
  Status save() const;

  // The menu text of entry `index`: "&1 /path/file" with "&" in the path doubled.
  QString menuText(int index) const;

 private:
  Settings key_;
  int size_;
  QStringList entries_;
  std::function<bool(const QString&)> excluded_;
};

}  // namespace platform
