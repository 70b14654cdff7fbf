/*
 * Keeps an ordered list of distinct absolute paths in memory and copies it to and from numbered
 * settings values. Changes stay in memory until save() is called, and load() replaces whatever the
 * list held.
 */
#include "platform/gui/app/recentfiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

// Symbolic links aren't resolved, so two names for one file remain two entries; "/a/../b" and "/b"
// become the same.
QString absolute(const QString& path) {
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

RecentFileList::RecentFileList(Settings key, int size) : key_(std::move(key)), size_(std::clamp(size, 0, 16)) {}

bool RecentFileList::add(const QString& path) {
  const QString full = absolute(path);
  if (full.isEmpty() || size_ == 0) return false;
  if (excluded_ && excluded_(full)) return false;
  // Removing first keeps a relisted path from pushing out the oldest entry.
  entries_.removeAll(full);
  entries_.prepend(full);
  while (entries_.size() > size_) entries_.removeLast();
  return true;
}

bool RecentFileList::remove(const QString& path) { return entries_.removeAll(absolute(path)) > 0; }

void RecentFileList::removeAt(int index) {
  if (index >= 0 && index < entries_.size()) entries_.removeAt(index);
}

void RecentFileList::setExclusion(std::function<bool(const QString& path)> excluded) {
  excluded_ = std::move(excluded);
  if (excluded_) entries_.removeIf([this](const QString& p) { return excluded_(p); });
}

void RecentFileList::load() {
  entries_.clear();
  for (int i = 1; i <= size_; ++i) {
    const auto value = key_.readString("File" + std::to_string(i));
    if (!value || value->empty()) continue;
    const QString full = absolute(QString::fromStdString(*value));
    if (excluded_ && excluded_(full)) continue;
    // Skipped values leave no gap: File1 and File3 load as entries 0 and 1.
    if (!entries_.contains(full)) entries_.append(full);
  }
}

Status RecentFileList::save() const {
  Settings key = key_;
  for (int i = 1; i <= size_; ++i) {
    const std::string name = "File" + std::to_string(i);
    // Slots past the end are deleted, or removed entries would return at the next load. The first
    // error stops the loop with earlier slots already written.
    Status s = i <= entries_.size() ? key.writeString(name, entries_[i - 1].toStdString())
                                    : (key.readString(name) ? key.deleteValue(name) : Status());
    if (!s) return s;
  }
  return {};
}

QString RecentFileList::menuText(int index) const {
  if (index < 0 || index >= entries_.size()) return {};
  QString path = entries_[index];
  path.replace('&', "&&");
  // The path goes in last, so a "%1" inside it stays as it is. Only entries 1 to 9 get a mnemonic
  // digit.
  return index < 9 ? QStringLiteral("&%1 %2").arg(index + 1).arg(path) : QStringLiteral("%1 %2").arg(index + 1).arg(path);
}

}  // namespace platform
