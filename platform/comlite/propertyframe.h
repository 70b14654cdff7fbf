#pragma once
// The property frame: a control's property pages as tabs with OK, Cancel and Apply. Pages are
// created by their class ids through the control's server library and reach the control only
// through its dispatch interface.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/comlite/control.h"

class QTabWidget;
class QPushButton;

namespace comlite {

class COMLITE_API PropertyFrame : public QDialog {
  Q_OBJECT
 public:
  // Loads the pages the object names; a page that cannot be created is left out and reported by
  // pageErrors().
  PropertyFrame(Dispatch* object, const QString& caption, QWidget* parent = nullptr);
  ~PropertyFrame() override;

  int pageCount() const;
  QTabWidget* tabs() const { return tabs_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyButton() const { return apply_; }
  const std::vector<std::string>& pageErrors() const { return errors_; }
  // Writes every changed page into the object; the first failure is returned and its page shown.
  HResult applyChanges();

  // Shows the frame modally for the object's pages. When a test has set an answerer, the
  // answerer gets the frame instead of a person and its return is the result.
  static int run(Dispatch* object, const QString& caption, QWidget* parent = nullptr);
  using Answerer = std::function<int(PropertyFrame&)>;
  static void setAnswererForTests(Answerer answerer);

 private:
  void pageChanged();
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::vector<ComPtr<PropertyPage>> pages_;
  std::vector<std::string> errors_;
};

}  // namespace comlite
