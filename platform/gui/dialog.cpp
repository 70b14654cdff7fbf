#include "platform/gui/dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/gui/promptservice.h"

namespace platform {
namespace {

Qt::WindowFlags flagsFor(const DialogTemplate& t) {
  if (t.style & kDialogChild) return Qt::Widget;
  if (t.style & kDialogNoCaption) return Qt::Dialog | Qt::FramelessWindowHint;
  return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, QWidget* parent)
    : Window(parent, flagsFor(dialogTemplate)),
      template_(std::move(dialogTemplate)),
      font_(platform::dialogFont(template_.fontName, template_.fontPoints)),
      units_(font_) {
  setFont(font_);
  setWindowTitle(template_.caption);
  buildControls();
}

Dialog::~Dialog() = default;

void Dialog::buildControls() {
  controls_.clear();
  const QSize px = units_.toPixels(template_.size);
  if (px.isValid() && !px.isEmpty()) {
    if (template_.style & kDialogChild) {
      resize(px);
    } else {
      setFixedSize(px);
    }
  }
  controls_.build(this, template_.controls, units_, font_, [this](int id, Notify code) { command(id, code); });
}

void Dialog::addCommand(int id, std::function<void()> handler, Notify code) {
  commands_[{id, code}] = std::move(handler);
}

void Dialog::command(int id, Notify code) {
  const WParam w = static_cast<WParam>(static_cast<uint16_t>(id)) | (static_cast<WParam>(code) << 16);
  send(kCommandMessage, w, 0);
}

LResult Dialog::defaultHandler(unsigned msg, WParam w, LParam l) {
  if (msg == kCommandMessage) {
    runCommand(static_cast<int16_t>(w & 0xFFFF), static_cast<Notify>((w >> 16) & 0xFFFF));
    return 0;
  }
  return Window::defaultHandler(msg, w, l);
}

void Dialog::runCommand(int id, Notify code) {
  // Clicks of a disabled or hidden button do nothing, as on screen.
  if (code == Notify::Clicked) {
    DialogItem it = item(id);
    if (it.exists() && (!it.isEnabled() || !it.isShown())) return;
  }
  if (auto found = commands_.find({id, code}); found != commands_.end()) {
    const auto handler = found->second;  // a copy: the handler may change the table
    handler();
    return;
  }
  if (onCommand(id, code)) return;
  if (code != Notify::Clicked) return;
  if (id == kIdOk) onOK();
  if (id == kIdCancel) onCancel();
}

bool Dialog::onInitDialog() {
  updateData(false);
  if (const int def = defaultButton(); def != 0) item(def).setFocus();
  return true;
}

void Dialog::onOK() {
  if (!updateData(true)) return;
  endDialog(kIdOk);
}

void Dialog::onCancel() { endDialog(kIdCancel); }

bool Dialog::updateData(bool save) {
  DataExchange dx(*this, save);
  doDataExchange(dx);
  if (!dx.failed()) return true;
  PromptService::instance().messageBox(dx.failureText(), windowTitle(), MessageIcon::Warning, MessageButtons::Ok, this);
  item(dx.failedId()).setFocus();
  return false;
}

void Dialog::centreOver(QWidget* over) {
  QRect area;
  if (over) {
    area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    area = s->availableGeometry();
  }
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

bool Dialog::create() {
  recreateWindow();
  buildControls();
  modal_.reset();
  onInitDialog();
  if (ended()) return false;  // the dialog ended itself while starting
  show();
  return true;
}

int Dialog::runModal() {
  return modal_.run(
      *this, "dialog", template_.resourceId,
      [this] {
        recreateWindow();
        buildControls();
        if (!(template_.style & kDialogChild)) centreOver(parentWidget() ? parentWidget()->window() : nullptr);
        onInitDialog();
      },
      [this](int id) { command(id); });
}

void Dialog::endDialog(int code) {
  if (modal_.end(code)) destroyWindow();
}

void Dialog::closeEvent(QCloseEvent* e) {
  // The close box is Cancel; the dialog decides whether it really ends.
  e->ignore();
  if (exists() && !ended()) onCloseBox();
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    command(kIdCancel);
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && defaultButton() != 0) {
    command(defaultButton());
    return;
  }
  Window::keyPressEvent(e);
}

}  // namespace platform
