/*
 * Lets the user walk through the folders of the mounted volumes and returns the one that is
 * current when the path is set. `SelectDataPath` stores the start path with `prepare` and runs the
 * dialog; `fillForm` then opens the volume and the nearest folder it can. Moves from the lists go
 * through `setDrive` or `enterFolder`, and both end in `setFolder`, which normalises the path,
 * keeps `drive_` and `current_` in step and refills the list. Paths are compared as text, so they
 * are held without a trailing separator.
 */
#include "mapcontrol/control/dialogs/tpdlg.h"

#include <QListWidget>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "mapcontrol/widgets/widgetsupport.h"

namespace mapcontrol {
namespace {

namespace fs = std::filesystem;
using platform::ControlKind;

constexpr int kTitleHeight = 18;

// The error code overload does not throw on a file system error; a path that cannot be examined
// counts as no folder.
bool isFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// A folder path without a trailing separator (but "/" stays "/").
std::string plain(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The character after the prefix must be a separator, so "/database" is not within "/data". The
// root needs its own test because it already ends in one.
bool within(const std::string& path, const std::string& top) {
  if (top == "/") return !path.empty() && path.front() == '/';
  return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

std::vector<std::string> mountPoints() {
  std::vector<std::string> out;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    const std::string root = plain(v.rootPath().toStdString());
    // Several file systems can be mounted on one folder; the folder is listed once.
    if (std::find(out.begin(), out.end(), root) == out.end()) out.push_back(root);
  }
  if (std::find(out.begin(), out.end(), "/") == out.end()) out.push_back("/");
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<std::string> MountedVolumes() { return mountPoints(); }

TPDlg::TPDlg()
    : FormDialog(QStringLiteral("Select New Data Path"), kWidth, kHeight, nullptr, platform::kDialogNoCaption),
      volumes_(mountPoints()) {}

TPDlg::~TPDlg() = default;

// The longest match wins: with "/" and "/home" mounted, "/home/maps" belongs to "/home". A
// relative path matches no mount point and gives an empty string.
std::string TPDlg::volumeOf(const std::string& path) {
  std::string best;
  for (const std::string& v : mountPoints())
    if (within(path, v) && v.size() > best.size()) best = v;
  return best;
}

void TPDlg::prepare(const std::string& start, const QRect& bounds) {
  start_ = start;
  bounds_ = bounds;
}

void TPDlg::buildForm() {
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Look In:"), QRect(6, 26, 50, 16));
  add(IdDrives, ControlKind::ComboBox, {}, QRect(60, 22, 245, 200));
  add(IdFolders, ControlKind::ListBox, {}, QRect(6, 48, 299, 100));
  add(IdCurrent, ControlKind::Static, {}, QRect(6, 152, 299, 14));
  add(IdSetPath, ControlKind::PushButton, QStringLiteral("&Set Path"), QRect(150, 166, 75, 22));
  add(platform::kIdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(230, 166, 75, 22));
  if (auto* list = qobject_cast<QListWidget*>(item(IdFolders).widget())) {
    // Three columns: the names run down each column and wrap into the next.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    // Each cell is (299 - 6) / 3 = 97 pixels wide, so three columns fit in the list.
    list->setGridSize(QSize((299 - 6) / 3, 16));
  }
  platform::DialogItem drives = item(IdDrives);
  // The rows follow the order of `volumes_`; `driveChosen` and `setDrive` use a row number as an
  // index into it.
  for (const std::string& v : volumes_) drives.addString(QString::fromStdString(v));
  addCommand(IdDrives, [this] { driveChosen(); }, platform::Notify::SelectionChanged);
  addCommand(IdFolders, [this] { enterFolder(item(IdFolders).text().toStdString()); },
             platform::Notify::DoubleClicked);
}

void TPDlg::fillForm() {
  if (bounds_.isValid()) setGeometry(bounds_.left(), bounds_.top(), kWidth, kHeight);
  // The drive of the start path, then its folder; either may be missing, and the picker then
  // opens on what it has.
  if (!setDrive(start_)) setDrive("/");
  if (!setFolder(start_)) {
    fs::path p = fs::path(start_).parent_path();
    // Climbs until a folder opens: for "/data/maps/old" with just "/data" present it tries
    // "/data/maps", then "/data". The walk ends on leaving the volume, whose top `setDrive` has
    // already opened.
    while (!p.empty() && within(p.string(), drive_) && !setFolder(p.string())) {
      if (p == p.parent_path()) break;
      p = p.parent_path();
    }
  }
}

void TPDlg::onPaint(platform::Dc& dc, const QRegion&) {
  dc.fillRect({0, 0, kWidth, kTitleHeight}, platform::Brush::solid(syscolours::navy));
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextColour(platform::ColorRef::rgb(255, 255, 0));
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  platform::Font f = controlFont();
  f.weight = 700;
  dc.selectFont(f);
  dc.textOut(2, 3, " Select New Data Path");
  dc.frameRect({0, 0, kWidth, kHeight}, platform::Brush::solid(syscolours::black));
}

bool TPDlg::setDrive(const std::string& path) {
  const std::string v = volumeOf(plain(path));
  if (v.empty()) return false;
  drive_ = v;
  // The mount points are read afresh for the lookup, so the volume may be absent from the list
  // taken at construction; the selection then stays as it was.
  const auto at = std::find(volumes_.begin(), volumes_.end(), v);
  if (at != volumes_.end()) item(IdDrives).setCurSel(int(at - volumes_.begin()));
  setFolder(v);
  return true;
}

void TPDlg::driveChosen() {
  const int sel = item(IdDrives).curSel();
  if (sel >= 0 && sel < int(volumes_.size())) setDrive(volumes_[size_t(sel)]);
}

bool TPDlg::setFolder(const std::string& folder) {
  if (!isFolder(folder)) return false;
  std::error_code ec;
  // Makes the path absolute and removes "." and ".." steps, so "/data/maps/.." is kept as "/data"
  // and compares equal to a volume's top.
  std::string whole = plain(fs::absolute(folder, ec).lexically_normal().string());
  if (ec) return false;
  whole = plain(whole);
  current_ = whole;
  // A folder outside the present volume moves the selection to its own volume. This comes before
  // the refill, which decides by `drive_` whether to offer "..".
  if (!within(current_, drive_)) {
    drive_ = volumeOf(current_);
    const auto at = std::find(volumes_.begin(), volumes_.end(), drive_);
    if (at != volumes_.end()) item(IdDrives).setCurSel(int(at - volumes_.begin()));
  }
  fillFolders();
  return true;
}

std::vector<std::string> TPDlg::folderNames() const {
  std::vector<std::string> out;
  const platform::DialogItem list = item(IdFolders);
  for (int i = 0; i < list.count(); ++i) out.push_back(list.string(i).toStdString());
  return out;
}

void TPDlg::fillFolders() {
  platform::DialogItem list = item(IdFolders);
  list.resetContent();
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(current_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // A separate error code lets one unreadable entry be skipped without ending the loop.
    std::error_code kind;
    if (it->is_directory(kind)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Added after the sort so that it stays the first row whatever the names are.
  if (current_ != drive_ && current_ != "/") list.addString(QStringLiteral(".."));
  for (const std::string& n : names) list.addString(QString::fromStdString(n));
  item(IdCurrent).setText(QString::fromStdString(current_));
}

bool TPDlg::enterFolder(const std::string& name) {
  if (name.empty()) return false;
  if (name == "..") {
    if (current_ == drive_ || current_ == "/") return false;
    return setFolder(fs::path(current_).parent_path().string());
  }
  // A name must be a single path step, which keeps the move to a direct child of the current
  // folder.
  if (name.find('/') != std::string::npos) return false;
  return setFolder((fs::path(current_) / name).string());
}

std::string SelectDataPath(const std::string& start, const QRect& screenRect) {
  TPDlg picker;
  picker.prepare(start, screenRect);
  if (picker.runModal() != TPDlg::IdSetPath) return start;
  return picker.currentFolder();
}

}  // namespace mapcontrol
