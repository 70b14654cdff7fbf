#include "mapcontrol/engine/tracelog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/files.h"

namespace mapengine {

std::filesystem::path TraceLog::path() const {
  if (!path_.empty()) return path_;
  auto dir = platform::userFolder(platform::UserFolder::Data, "Geodrel40");
  if (!dir) return {};
  return *dir / kFileName;
}

void TraceLog::write(bool on, std::string_view line) const {
  if (!on) return;
  const std::filesystem::path p = path();
  if (p.empty()) return;
  // O_NOFOLLOW: a link planted at the trace path is refused rather than written through.
  const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string out(line);
  out += "\r\n";
  const char* at = out.data();
  size_t left = out.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace mapengine
