#include "platform/gui/beep.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::vector<BeepKind> g_log;

}  // namespace

void beep(BeepKind kind) {
  std::lock_guard lock(g_mutex);
  g_log.push_back(kind);
}

int beepCount() {
  std::lock_guard lock(g_mutex);
  return static_cast<int>(g_log.size());
}

std::vector<BeepKind> beepLog() {
  std::lock_guard lock(g_mutex);
  return g_log;
}

void resetBeeps() {
  std::lock_guard lock(g_mutex);
  g_log.clear();
}

}  // namespace platform
