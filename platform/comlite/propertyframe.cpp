#include "platform/comlite/propertyframe.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"

namespace comlite {

namespace {
PropertyFrame::Answerer& answerer() {
  static PropertyFrame::Answerer a;
  return a;
}
}  // namespace

PropertyFrame::PropertyFrame(Dispatch* object, const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QDialogButtonBox::Ok);
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  apply_ = buttons->addButton(QDialogButtonBox::Apply);
  apply_->setEnabled(false);
  layout->addWidget(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (succeeded(applyChanges())) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { applyChanges(); });

  ComPtr<OleControl> control = object ? ComPtr<Dispatch>(object).as<OleControl>() : ComPtr<OleControl>();
  std::vector<Guid> ids;
  if (!control || failed(control->propertyPages(&ids))) {
    errors_.push_back("The object offers no property pages");
    return;
  }
  for (const Guid& id : ids) {
    HResult code = 0;
    ComPtr<PropertyPage> page = createInstance<PropertyPage>(id.toString(), &code);
    if (!page) {
      auto info = takeErrorInfo();
      errors_.push_back("Property page " + id.toString() + ": " + (info ? info->description : describe(code)));
      continue;
    }
    QWidget* w = page->createWidget(tabs_);
    if (!w) {
      errors_.push_back("Property page " + id.toString() + " made no page");
      continue;
    }
    if (HResult h = page->setObject(object); failed(h)) {
      auto info = takeErrorInfo();
      errors_.push_back("Property page " + page->title() + " could not read the object: " +
                        (info ? info->description : describe(h)));
    }
    page->setChangeHandler([this] { pageChanged(); });
    tabs_->addTab(w, QString::fromStdString(page->title()));
    pages_.push_back(page);
  }
}

PropertyFrame::~PropertyFrame() {
  // The pages' widgets belong to the tab widget; the pages must not call back into this frame.
  for (auto& p : pages_) p->setChangeHandler({});
}

int PropertyFrame::pageCount() const { return static_cast<int>(pages_.size()); }

void PropertyFrame::pageChanged() { apply_->setEnabled(true); }

HResult PropertyFrame::applyChanges() {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i]->isDirty()) continue;
    if (HResult h = pages_[i]->apply(); failed(h)) {
      tabs_->setCurrentIndex(static_cast<int>(i));
      auto info = takeErrorInfo();
      const QString text = QString::fromStdString(info ? info->description : describe(h));
      if (!answerer()) QMessageBox::warning(this, windowTitle(), text);
      else setErrorInfo(ErrorInfo{text.toStdString(), {}, {}});
      return h;
    }
  }
  apply_->setEnabled(false);
  return hresult::ok;
}

int PropertyFrame::run(Dispatch* object, const QString& caption, QWidget* parent) {
  PropertyFrame frame(object, caption, parent);
  if (answerer()) return answerer()(frame);
  return frame.exec();
}

void PropertyFrame::setAnswererForTests(Answerer a) { answerer() = std::move(a); }

}  // namespace comlite
