#include "platform/comlite/handletable.h"

#include "platform/comlite/hresult.h"
#include "platform/core/numbers.h"

namespace comlite {

const char* handleKindName(HandleKind kind) {
  switch (kind) {
    case HandleKind::DeviceContext: return "device context";
    case HandleKind::Bitmap: return "bitmap";
    case HandleKind::Window: return "window";
    case HandleKind::Palette: return "palette";
    case HandleKind::Other: return "object";
  }
  return "object";
}

HandleTable& HandleTable::instance() {
  static HandleTable table;
  return table;
}

uint32_t HandleTable::add(HandleKind kind, void* object) {
  std::lock_guard lock(mutex_);
  // Step by 4 as system handles do; skip zero and any value still in use after a wrap.
  do {
    next_ += 4;
    if (next_ < 0x00010000) next_ = 0x00010000;
  } while (entries_.count(next_));
  entries_[next_] = Entry{kind, object};
  return next_;
}

platform::Status HandleTable::remove(uint32_t handle) {
  std::lock_guard lock(mutex_);
  if (entries_.erase(handle) == 0)
    return platform::Status::failure(platform::cformat("Unknown handle 0x%08X", handle), hresult::invalidHandle);
  return {};
}

platform::Result<void*> HandleTable::lookup(uint32_t handle, HandleKind kind) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(handle);
  if (it == entries_.end() || it->second.kind != kind)
    return platform::Error{platform::cformat("Unknown %s handle 0x%08X", handleKindName(kind), handle),
                           hresult::invalidHandle};
  return it->second.object;
}

size_t HandleTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace comlite
