/*
 * Creates a private directory for the run and tracks which files in it were written here, by
 * device and inode number rather than by name. writeFile builds on pathFor and pathFor on
 * folder(), so the directory appears with the first path asked for. writeFile records a file after
 * its rename; isOwnFile answers from those records, and both overwriting and deleting depend on
 * its answer.
 */
#include "viewer/common/kmlfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/files.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {

// "<text> "<path>"<tail>", built piece by piece.
std::string quoted(std::string_view head, std::string_view path, std::string_view tail) {
  std::string s(head);
  s += '"';
  s += path;
  s += '"';
  s += tail;
  return s;
}

std::string errnoText(const char* what, const fs::path& path) {
  return std::string(what) + " \"" + path.string() + "\": " + std::strerror(errno);
}

// A slash could lead out of the folder, and an embedded NUL would cut the name short in the C
// calls.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

KmlFolder::KmlFolder(std::string program) : program_(std::move(program)) {}

KmlFolder::~KmlFolder() {
  if (folder_.empty()) return;
  const fs::path logo = folder_ / "logo.png";
  // The logo goes first, since rmdir fails on a folder that still holds a file.
  if (isOwnFile(logo)) ::unlink(logo.c_str());
  ::rmdir(folder_.c_str());  // only when empty: an emptied KML that Google Earth still shows stays
}

KmlFolder& KmlFolder::forProgram(const std::string& program) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<KmlFolder>> folders;
  // The lock covers the lookup in the map, not the later use of the returned folder.
  std::lock_guard lock(mutex);
  auto& slot = folders[program];
  if (!slot) slot = std::make_unique<KmlFolder>(program);
  return *slot;
}

platform::Result<fs::path> KmlFolder::folder() {
  if (!folder_.empty()) {
    struct stat st {};
    // Still our private folder (someone may have removed it meanwhile): otherwise make a new one.
    if (::lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return folder_;
    folder_.clear();
    // Inode numbers can be reused, so records from the lost folder must not carry over to the new
    // one.
    written_.clear();
  }
  auto cache = platform::userFolder(platform::UserFolder::Cache, program_);
  if (!cache) return cache.error();
  std::string pattern = (*cache / "kml-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in NUL.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return platform::Error{errnoText("Cannot create a private folder in", *cache), errno};
  folder_ = fs::path(buf.data());  // mkdtemp makes it 0700
  return folder_;
}

platform::Result<fs::path> KmlFolder::pathFor(std::string_view fileName) {
  if (!isPlainName(fileName)) return platform::Error{quoted("", fileName, " is not a file name")};
  auto dir = folder();
  if (!dir) return dir.error();
  return *dir / std::string(fileName);
}

bool KmlFolder::isOwnFile(const fs::path& path) const {
  struct stat st {};
  // lstat does not follow links, so a link standing in a file's place is not a regular file and is
  // refused.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return written_.count({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}) != 0;
}

platform::Status KmlFolder::writeFile(std::string_view fileName,
                                      const std::function<platform::Status(const Sink&)>& produce) {
  auto path = pathFor(fileName);
  if (!path) return path.error();
  struct stat st {};
  if (::lstat(path->c_str(), &st) == 0) {
    if (!isOwnFile(*path))
      return platform::Status::failure(quoted("", path->string(), " is in the way: it was not written by this program"));
  } else if (errno != ENOENT) {
    return platform::Status::failure(errnoText("Cannot examine", *path), errno);
  }
  platform::AtomicFile file;
  if (auto s = file.open(*path); !s) return s;
  platform::Status writeError;
  const Sink sink = [&](std::string_view bytes) {
    // A Status tests true on success, so this writes until the first failure and then keeps that
    // error.
    if (writeError) writeError = file.write(bytes);
    return writeError.ok();
  };
  const platform::Status produced = produce(sink);
  if (!writeError) return writeError;  // the file's own reason; the temporary file is discarded
  if (!produced) return produced;
  if (auto s = file.commit(); !s) return s;
  // Asked after the commit, because the renamed temporary file brings its own inode, not that of
  // the file it replaced.
  if (::lstat(path->c_str(), &st) != 0) return platform::Status::failure(errnoText("Cannot examine", *path), errno);
  written_.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
  return {};
}

void KmlFolder::deleteOwnKmlFiles() {
  if (folder_.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.extension() != ".kml" || !isOwnFile(p)) continue;
    // Read before the unlink, while the path still leads to the inode. Erasing the record keeps a
    // later file with a reused number from passing as ours.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && ::unlink(p.c_str()) == 0)
      written_.erase({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
  }
}

}  // namespace viewer
