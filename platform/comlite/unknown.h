#pragma once
// Reference-counted interfaces, the smart pointer that holds them, and the base that gives an
// object its count, its interface table and the thread it belongs to.
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/comlite/export.h"
#include "platform/comlite/guid.h"
#include "platform/comlite/hresult.h"

namespace comlite {

// Every interface derives from this. Calls never throw.
class Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{00000000-0000-0000-C000-000000000046}");
    return g;
  }
  virtual HResult queryInterface(const Guid& iid, void** out) noexcept = 0;
  virtual uint32_t addRef() noexcept = 0;
  virtual uint32_t release() noexcept = 0;

 protected:
  ~Unknown() = default;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT
  // Takes a further reference on `p`.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->addRef();
  }
  // Takes over a reference the caller already holds.
  static ComPtr adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}  // NOLINT: up-casts only
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* detach() { return std::exchange(p_, nullptr); }
  // For out-parameters: releases what is held and gives the slot.
  T** put() {
    reset();
    return &p_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  // The object's interface U (by U::iid()), or null when it has none.
  template <typename U>
  ComPtr<U> as() const {
    ComPtr<U> out;
    if (p_) p_->queryInterface(U::iid(), out.putVoid());
    return out;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// Live objects of one server library; DllCanUnloadNow reads it.
using LiveCount = std::atomic<long>;

// An object implementing Interfaces... (each derived from Unknown). The count starts at zero; the
// creator takes the first reference through a ComPtr. A derived class answers further interface
// ids by overriding findInterface.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  HResult queryInterface(const Guid& iid, void** out) noexcept override {
    if (!out) return hresult::badPointer;
    *out = findInterface(iid);
    if (!*out) return hresult::noInterface;
    addRef();
    return hresult::ok;
  }
  uint32_t addRef() noexcept override { return ++refs_; }
  uint32_t release() noexcept override {
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // The factory of a server library counts the object as live until it is destroyed.
  void attachLiveCount(LiveCount* count) {
    live_ = count;
    if (live_) ++*live_;
  }
  bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }
  std::thread::id ownerThread() const { return owner_; }

 protected:
  ComObject() = default;
  virtual ~ComObject() {
    if (live_) --*live_;
  }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  virtual void* findInterface(const Guid& iid) {
    void* found = nullptr;
    ((found = found ? found : (iid == Interfaces::iid() ? static_cast<Interfaces*>(this) : nullptr)), ...);
    if (!found && iid == Unknown::iid()) found = static_cast<Unknown*>(static_cast<First*>(this));
    return found;
  }

 private:
  template <typename F, typename...>
  struct FirstOf {
    using type = F;
  };
  using First = typename FirstOf<Interfaces...>::type;
  std::atomic<uint32_t> refs_{0};
  LiveCount* live_ = nullptr;
  std::thread::id owner_ = std::this_thread::get_id();
};

// Makes an object and holds its first reference.
template <typename T, typename... A>
ComPtr<T> makeObject(A&&... args) {
  return ComPtr<T>(new T(std::forward<A>(args)...));
}

}  // namespace comlite
