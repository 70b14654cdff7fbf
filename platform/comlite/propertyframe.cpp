#include "platform/comlite/propertyframe.h"

#include <QVBoxLayout>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"

namespace comlite {

// One tab of the frame: a sheet page holding the widget that a control's page object built.
class PropertyFrame::Page final : public platform::PropertyPage {
 public:
  Page(PropertyFrame& frame, ComPtr<comlite::PropertyPage> object, const std::string& title)
      : platform::PropertyPage(templateFor(title)), frame_(frame), object_(std::move(object)) {
    setMadeAtStart(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  ~Page() override { object_->setChangeHandler({}); }

  comlite::PropertyPage& object() { return *object_; }
  QWidget* content() const { return content_; }
  void setContent(QWidget* widget) {
    content_ = widget;
    layout()->addWidget(widget);
    object_->setChangeHandler([this] { setModified(true); });
  }

  bool onApply() override {
    if (object_->isDirty()) {
      if (const HResult h = object_->apply(); failed(h)) {
        frame_.pageFailed(*this, h);
        return false;
      }
    }
    return platform::PropertyPage::onApply();
  }

 private:
  static platform::DialogTemplate templateFor(const std::string& title) {
    platform::DialogTemplate t;
    t.caption = QString::fromStdString(title);
    t.fontName = QStringLiteral("MS Shell Dlg");
    return t;
  }

  PropertyFrame& frame_;
  ComPtr<comlite::PropertyPage> object_;
  QWidget* content_ = nullptr;
};

PropertyFrame::PropertyFrame(Dispatch* object, const QString& caption, QWidget* parent)
    : platform::PropertySheet(caption, parent) {
  ComPtr<OleControl> control = object ? ComPtr<Dispatch>(object).as<OleControl>() : ComPtr<OleControl>();
  std::vector<Guid> ids;
  if (!control || failed(control->propertyPages(&ids))) {
    errors_.push_back("The object offers no property pages");
    return;
  }
  for (const Guid& id : ids) {
    HResult code = 0;
    ComPtr<comlite::PropertyPage> pageObject = createInstance<comlite::PropertyPage>(id.toString(), &code);
    if (!pageObject) {
      auto info = takeErrorInfo();
      errors_.push_back("Property page " + id.toString() + ": " + (info ? info->description : describe(code)));
      continue;
    }
    auto page = std::make_unique<Page>(*this, pageObject, pageObject->title());
    QWidget* w = pageObject->createWidget(page.get());
    if (!w) {
      errors_.push_back("Property page " + id.toString() + " made no page");
      continue;
    }
    if (HResult h = pageObject->setObject(object); failed(h)) {
      auto info = takeErrorInfo();
      errors_.push_back("Property page " + pageObject->title() + " could not read the object: " +
                        (info ? info->description : describe(h)));
    }
    page->setContent(w);
    addPage(page.get());
    pages_.push_back(std::move(page));
  }
}

PropertyFrame::~PropertyFrame() {
  // The pages go before the sheet; take them out of it first.
  for (auto& p : pages_) removePage(p.get());
  pages_.clear();
}

QWidget* PropertyFrame::pageWidget(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index]->content() : nullptr;
}

void PropertyFrame::pageFailed(Page& page, HResult code) {
  lastFailure_ = code;
  for (int i = 0; i < pageCount(); ++i) {
    if (this->page(i) == &page) setActivePage(i);
  }
  auto info = takeErrorInfo();
  const QString text = QString::fromStdString(info ? info->description : describe(code));
  platform::PromptService::instance().messageBox(text, windowTitle(), platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
}

HResult PropertyFrame::applyChanges() {
  lastFailure_ = hresult::ok;
  apply();
  return lastFailure_;
}

int PropertyFrame::run(Dispatch* object, const QString& caption, QWidget* parent) {
  PropertyFrame frame(object, caption, parent);
  return frame.runModal();
}


}  // namespace comlite
