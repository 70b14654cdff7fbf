#pragma once
// The property frame: a control's property pages as the tabs of a property sheet with OK, Cancel
// and Apply. Pages are created by their class ids through the control's server library and reach
// the control only through its dispatch interface. Every page is made with the frame, so a change
// on any page is applied by Apply or OK.
// The frame's prompts (its modal run and the message box of a failed apply) go to the process's
// one prompt service, so a host's test answers them like its own.
#include <memory>
#include <string>
#include <vector>

#include "platform/comlite/control.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/propertysheet.h"

namespace comlite {

class COMLITE_API PropertyFrame : public platform::PropertySheet {
  Q_OBJECT
 public:
  // Loads the pages the object names; a page that cannot be created is left out and reported by
  // pageErrors().
  PropertyFrame(Dispatch* object, const QString& caption, QWidget* parent = nullptr);
  ~PropertyFrame() override;

  // The widget a page built, by tab index (null for another index).
  QWidget* pageWidget(int index) const;
  const std::vector<std::string>& pageErrors() const { return errors_; }
  // Writes every changed page into the object. The first failure is told to the user, its page
  // shown and its code returned; the pages after it are not written.
  HResult applyChanges();

  // Shows the frame modally for the object's pages; returns kIdOk or kIdCancel.
  static int run(Dispatch* object, const QString& caption, QWidget* parent = nullptr);

 private:
  class Page;
  friend class Page;
  void pageFailed(Page& page, HResult code);

  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::string> errors_;
  HResult lastFailure_ = hresult::ok;
};

}  // namespace comlite
