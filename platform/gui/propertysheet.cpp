#include "platform/gui/propertysheet.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/gui/promptservice.h"

namespace platform {
namespace {

DialogTemplate asChild(DialogTemplate t) {
  t.style |= kDialogChild;
  return t;
}

}  // namespace

PropertyPage::PropertyPage(DialogTemplate dialogTemplate) : Dialog(asChild(std::move(dialogTemplate))) {}

void PropertyPage::setModified(bool on) {
  modified_ = on;
  if (sheet_) sheet_->updateApplyButton();
}

void PropertyPage::onOK() {
  if (sheet_) sheet_->pressButton(kIdOk);
}

void PropertyPage::onCancel() {
  if (sheet_) sheet_->pressButton(kIdCancel);
}

void PropertyPage::make() {
  if (made_) return;
  made_ = true;
  recreateWindow();
  buildControls();
  onInitDialog();
}

PropertySheet::PropertySheet(QString caption, QWidget* parent, uint32_t style)
    : Window(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      caption_(std::move(caption)),
      style_(style),
      font_(::platform::dialogFont(QStringLiteral("MS Shell Dlg"), 8)) {
  setFont(font_);
  setWindowTitle(caption_);
  tabs_ = new QTabWidget(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(7, 7, 7, 7);
  column->addWidget(tabs_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const std::pair<int, const char*> sheetButtons[] = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdApply, "&Apply"}};
  for (const auto& [id, text] : sheetButtons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setAutoDefault(false);
    b->setDefault(id == kIdOk);
    const int bid = id;
    QObject::connect(b, &QPushButton::clicked, this, [this, bid] { command(bid, Notify::Clicked); });
    row->addWidget(b);
    buttons_[id] = b;
  }
  column->addLayout(row);
  if (style_ & kSheetNoApply) buttons_[kIdApply]->hide();
  buttons_[kIdApply]->setEnabled(false);
  QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { tabChanging(i); });
}

PropertySheet::~PropertySheet() {
  // The pages belong to the caller; take them out of the tab widget before it goes.
  for (PropertyPage* p : pages_) {
    if (p && p->parent()) p->setParent(nullptr);
  }
}

void PropertySheet::addPage(PropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
  const QSignalBlocker block(tabs_);
  tabs_->addTab(page, page->dialogTemplate().caption);
}

void PropertySheet::removePage(PropertyPage* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  const int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  {
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  page->setParent(nullptr);
  page->sheet_ = nullptr;
  if (shownIndex_ > index) {
    --shownIndex_;
  } else if (shownIndex_ == index) {
    shownIndex_ = -1;
    if (isVisible() && pageCount() > 0) tabChanging(tabs_->currentIndex());
  }
  updateApplyButton();
}

PropertyPage* PropertySheet::page(int index) const {
  return index >= 0 && index < pageCount() ? pages_[index] : nullptr;
}

int PropertySheet::activeIndex() const { return shownIndex_; }

QString PropertySheet::tabText(int index) const { return tabs_->tabText(index); }

bool PropertySheet::setActivePage(int index) {
  if (index < 0 || index >= pageCount()) return false;
  tabs_->setCurrentIndex(index);
  return shownIndex_ == index;
}

void PropertySheet::tabChanging(int index) {
  if (switching_ || index == shownIndex_) return;
  switching_ = true;
  PropertyPage* old = page(shownIndex_);
  if (old && old->isMade() && !old->onKillActive()) {
    tabs_->setCurrentIndex(shownIndex_);  // the page refuses to be left
    switching_ = false;
    return;
  }
  PropertyPage* next = page(index);
  if (next) {
    next->make();
    if (!next->onSetActive()) {
      if (shownIndex_ >= 0) tabs_->setCurrentIndex(shownIndex_);
      switching_ = false;
      return;
    }
  }
  shownIndex_ = index;
  switching_ = false;
}

void PropertySheet::makeReady() {
  recreateWindow();
  for (PropertyPage* p : pages_) p->made_ = false;
  shownIndex_ = -1;
  layoutSheet();
  onInitDialog();
  for (PropertyPage* p : pages_) {
    if (p->madeAtStart_) p->make();
  }
  const int first = std::clamp(startPage_, 0, std::max(0, pageCount() - 1));
  if (pageCount() > 0) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(first);
  }
  tabChanging(first);
}

void PropertySheet::layoutSheet() {
  QSize biggest(100, 60);
  for (PropertyPage* p : pages_) biggest = biggest.expandedTo(p->units().toPixels(p->dialogTemplate().size));
  for (PropertyPage* p : pages_) p->setMinimumSize(biggest);
  adjustSize();
}

int PropertySheet::runModal() {
  return modal_.run(*this, "property sheet", 0, [this] { makeReady(); }, [this](int id) { pressButton(id); });
}

bool PropertySheet::create() {
  modal_.reset();
  makeReady();
  if (ended()) return false;
  show();
  return true;
}

void PropertySheet::endDialog(int code) {
  if (modal_.end(code)) destroyWindow();
}

void PropertySheet::pressButton(int id) { command(id, Notify::Clicked); }

bool PropertySheet::apply() {
  PropertyPage* shown = page(shownIndex_);
  if (shown && shown->isMade() && !shown->onKillActive()) return false;
  for (PropertyPage* p : pages_) {
    if (p->isMade() && !p->onApply()) return false;
  }
  updateApplyButton();
  return true;
}

void PropertySheet::updateApplyButton() {
  bool any = false;
  for (PropertyPage* p : pages_) any = any || (p->isMade() && p->modified());
  buttons_[kIdApply]->setEnabled(any);
}

void PropertySheet::onOK() {
  if (apply()) endDialog(kIdOk);
}

void PropertySheet::onCancel() {
  for (PropertyPage* p : pages_) {
    if (p->isMade()) p->onReset();
  }
  endDialog(kIdCancel);
}

void PropertySheet::command(int id, Notify code) {
  if (auto found = commands_.find({id, code}); found != commands_.end()) {
    const auto handler = found->second;
    handler();
    return;
  }
  if (code != Notify::Clicked) return;
  if (id == kIdOk) onOK();
  if (id == kIdCancel) onCancel();
  if (id == kIdApply) apply();
}

DialogItem PropertySheet::item(int id) const {
  if (auto it = buttons_.find(id); it != buttons_.end()) return DialogItem(id, ControlKind::PushButton, it->second);
  return extra_.item(id);
}

DialogItem PropertySheet::addControl(const ControlTemplate& control, const QRect& pixels) {
  return extra_.add(this, control, pixels, font_, [this](int id, Notify code) { command(id, code); });
}

void PropertySheet::addCommand(int id, std::function<void()> handler, Notify code) {
  commands_[{id, code}] = std::move(handler);
}

void PropertySheet::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (exists() && !ended()) command(kIdCancel, Notify::Clicked);
}

void PropertySheet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    command(kIdCancel, Notify::Clicked);
    return;
  }
  Window::keyPressEvent(e);
}

}  // namespace platform
