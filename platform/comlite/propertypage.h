#pragma once
// The common part of a property page: its title, its dirty flag and the object it edits by
// property name. A page class builds its widgets, fills them from the object and writes them
// back.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/comlite/control.h"
#include "platform/comlite/errorinfo.h"

namespace comlite {

class PropertyPageObject : public ComObject<PropertyPage> {
 public:
  std::string title() noexcept override { return title_; }
  QWidget* createWidget(QWidget* parent) noexcept override {
    try {
      widget_ = build(parent);
    } catch (...) {
      widget_ = nullptr;
    }
    return widget_.data();
  }
  HResult setObject(Dispatch* object) noexcept override {
    object_ = ComPtr<Dispatch>(object);
    loading_ = true;
    HResult h = hresult::ok;
    try {
      h = object_ ? load() : hresult::ok;
    } catch (const std::exception& e) {
      h = fail(hresult::unexpected, e.what());
    }
    loading_ = false;
    dirty_ = false;
    return h;
  }
  HResult apply() noexcept override {
    if (!object_) return hresult::unexpected;
    try {
      if (HResult h = store(); failed(h)) return h;
    } catch (const std::exception& e) {
      return fail(hresult::unexpected, e.what());
    }
    dirty_ = false;
    return hresult::ok;
  }
  bool isDirty() noexcept override { return dirty_; }
  void setChangeHandler(std::function<void()> changed) noexcept override { changed_ = std::move(changed); }

 protected:
  explicit PropertyPageObject(std::string title) : title_(std::move(title)) {}
  virtual QWidget* build(QWidget* parent) = 0;
  virtual HResult load() = 0;
  virtual HResult store() = 0;

  // Connect every control's change signal here; changes made while loading do not count.
  void markChanged() {
    if (loading_) return;
    dirty_ = true;
    if (changed_) changed_();
  }
  Dispatch* object() const { return object_.get(); }
  HResult read(const std::string& name, Variant& out) {
    return invokeByName(object_.get(), name, kInvokePropGet, {}, &out);
  }
  HResult write(const std::string& name, Variant value) {
    return invokeByName(object_.get(), name, kInvokePropPut, {std::move(value)}, nullptr);
  }

 private:
  std::string title_;
  QPointer<QWidget> widget_;
  ComPtr<Dispatch> object_;
  std::function<void()> changed_;
  bool dirty_ = false;
  bool loading_ = false;
};

}  // namespace comlite
