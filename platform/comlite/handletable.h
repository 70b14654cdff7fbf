#pragma once
// The 32-bit handle values that travel on an interface (device contexts, bitmaps, windows) and
// the objects they stand for, process-wide. A value that names nothing, or something of another
// kind, is an error for the caller to report, never a pointer to follow.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/comlite/export.h"
#include "platform/core/result.h"

namespace comlite {

enum class HandleKind { DeviceContext, Bitmap, Window, Palette, Other };

COMLITE_API const char* handleKindName(HandleKind kind);

class COMLITE_API HandleTable {
 public:
  static HandleTable& instance();

  // A new non-zero value for `object`; values are not reused while the table still holds them.
  uint32_t add(HandleKind kind, void* object);
  platform::Status remove(uint32_t handle);
  platform::Result<void*> lookup(uint32_t handle, HandleKind kind) const;
  template <typename T>
  platform::Result<T*> get(uint32_t handle, HandleKind kind) const {
    auto r = lookup(handle, kind);
    if (!r) return r.error();
    return static_cast<T*>(*r);
  }
  size_t size() const;

 private:
  struct Entry {
    HandleKind kind;
    void* object;
  };
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, Entry> entries_;
  uint32_t next_ = 0x00010000;
};

// Removes its handle when it goes out of scope.
class COMLITE_API ScopedHandle {
 public:
  ScopedHandle(HandleKind kind, void* object) : handle_(HandleTable::instance().add(kind, object)) {}
  ~ScopedHandle() { HandleTable::instance().remove(handle_); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  uint32_t value() const { return handle_; }
  operator uint32_t() const { return handle_; }  // NOLINT

 private:
  uint32_t handle_;
};

}  // namespace comlite
