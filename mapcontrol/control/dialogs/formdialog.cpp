/*
 * Gives pixel-sized dialogs their life cycle: each initialisation drops the old pages, then has
 * the subclass build its controls and fill them. Controls created through `add` report to the
 * dialog's `command` with their id. Notebook pages are sibling widgets, of which `showPage` leaves
 * one visible.
 */
#include "mapcontrol/control/dialogs/formdialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWidget>

namespace mapcontrol {
namespace {

// Watches one widget for a key or the loss of focus.
class KeyWatcher : public QObject {
 public:
  // The watched widget becomes the parent, so Qt deletes the watcher with it and nobody else needs
  // to hold it.
  KeyWatcher(QWidget* widget, QEvent::Type type, std::function<void()> handler)
      : QObject(widget), type_(type), handler_(std::move(handler)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != type_) return QObject::eventFilter(watched, e);
    if (type_ == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      handler_();
      // True stops the key here, so it does not reach the widget.
      return true;
    }
    handler_();
    // The widget must still handle its own focus loss, so the event is passed on.
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> handler_;
};

}  // namespace

FormDialog::FormDialog(const QString& caption, int width, int height, QWidget* parent, uint32_t style)
    : Dialog(platform::DialogTemplate{0, caption, QStringLiteral("MS Sans Serif"), 8, QSize(), style, {}}, parent) {
  setFixedSize(width, height);
}

FormDialog::~FormDialog() = default;

QWidget* FormDialog::page(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].data() : nullptr;
}

bool FormDialog::onInitDialog() {
  // A QPointer turns null when its page has already been destroyed, and deleting null does
  // nothing.
  for (auto& p : pages_) delete p.data();
  pages_.clear();
  buildForm();
  fillForm();
  return Dialog::onInitDialog();
}

platform::DialogItem FormDialog::add(int id, platform::ControlKind kind, const QString& text, const QRect& px,
                                     uint32_t style, QWidget* parent) {
  return controlSet().add(parent ? parent : this, platform::ControlTemplate{id, kind, text, style, QRect()}, px,
                          dialogFont(), [this](int cid, platform::Notify code) { command(cid, code); });
}

QWidget* FormDialog::addPage(const QRect& px) {
  auto* p = new QWidget(this);
  p->setGeometry(px);
  p->show();
  pages_.emplace_back(p);
  return p;
}

void FormDialog::showPage(int index) {
  // An index that matches no page hides them all.
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]) pages_[i]->setVisible(int(i) == index);
}

void FormDialog::turnToPage(int tabsId, int index) {
  platform::DialogItem tabs = item(tabsId);
  if (tabs.curSel() != index) {
    // Without the blocker, setting the tab could signal a change and run the tab's handler again.
    const QSignalBlocker quiet(tabs.widget());
    tabs.setCurSel(index);
  }
  showPage(index);
}

void FormDialog::onReturnKey(QWidget* widget, std::function<void()> handler) {
  if (widget) new KeyWatcher(widget, QEvent::KeyPress, std::move(handler));
}

void FormDialog::onFocusOut(QWidget* widget, std::function<void()> handler) {
  if (widget) new KeyWatcher(widget, QEvent::FocusOut, std::move(handler));
}

}  // namespace mapcontrol
