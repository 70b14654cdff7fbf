/*
 * Holds one view in a window and ties the window's life to that of the document. Requests to close
 * meet in requestClose, which asks the document only when this is its last frame; destroyFrame
 * then does the teardown. Both share closing_ with closeEvent, so a close that comes back in while
 * one is running does nothing more.
 */
#include "platform/gui/frame/childframe.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "platform/gui/frame/application.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/frame/mainframe.h"
#include "platform/gui/frame/view.h"

namespace platform {

ChildFrame::ChildFrame() : Window(nullptr) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  addCommand(cmd::kFileClose, [this] { requestClose(); });
}

ChildFrame::~ChildFrame() {
  if (main_) main_->removeChild(this);
  if (view_ && view_->document()) view_->document()->removeView(view_);
}

void ChildFrame::setView(View* view) {
  view_ = view;
  view->frame_ = this;
  view->setParent(this);
  layout()->addWidget(view);
}

Document* ChildFrame::document() const { return view_ ? view_->document() : nullptr; }

void ChildFrame::setIcon(const QIcon& icon) {
  icon_ = icon;
  setWindowIcon(icon);
  if (sub_) sub_->setWindowIcon(icon);
}

QString ChildFrame::title() const {
  Document* doc = document();
  if (!doc) return windowTitle();
  const std::vector<ChildFrame*> frames = doc->frames();
  if (frames.size() <= 1) return doc->title();
  for (size_t i = 0; i < frames.size(); ++i) {
    // The number is the frame's place in the document's list, counted from 1: the second of two
    // frames on Plan shows Plan:2.
    if (frames[i] == this) return QStringLiteral("%1:%2").arg(doc->title()).arg(i + 1);
  }
  return doc->title();
}

void ChildFrame::updateTitle() {
  const QString t = title();
  setWindowTitle(t);
  if (sub_) sub_->setWindowTitle(t);
  if (main_) main_->updateTitle();
}

bool ChildFrame::requestClose() {
  if (closing_) return true;
  Document* doc = document();
  if (doc && doc->frames().size() <= 1) {
    if (!doc->saveModified()) return false;
    doc->onCloseDocument();  // destroys this frame
    // destroyFrame defers the deletion, so closing_ can still be read after it ran.
    if (!closing_) destroyFrame();
    return true;
  }
  destroyFrame();
  return true;
}

void ChildFrame::destroyFrame() {
  if (closing_) return;
  // Set before the teardown, so that any call below that leads back here returns at once.
  closing_ = true;
  if (view_) {
    if (Document* doc = view_->document()) doc->removeView(view_);
    view_->destroyWindow();
  }
  destroyWindow();
  if (main_) main_->removeChild(this);
  // Cleared so that the destructor does not remove this frame from the main frame a second time.
  main_ = nullptr;
  if (sub_) {
    sub_->hide();
    sub_->deleteLater();
  } else {
    deleteLater();
  }
}

LResult ChildFrame::defaultHandler(unsigned msg, WParam w, LParam l) {
  if (msg == kSysCommandMessage && sub_) {
    // The low four bits are masked off before the match, so 0xF063 and 0xF060 pick the same case.
    switch (w & 0xFFF0) {
      case kScClose: requestClose(); return 0;
      case kScMaximize: sub_->showMaximized(); return 0;
      case kScMinimize: sub_->showMinimized(); return 0;
      case kScRestore: sub_->showNormal(); return 0;
      default: break;
    }
  }
  if (msg == kCommandMessage && main_) {
    main_->routeCommand(int(w & 0xFFFF));
    return 0;
  }
  return Window::defaultHandler(msg, w, l);
}

void ChildFrame::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  // The close box: the frame decides, and goes (later) by itself when it may.
  e->ignore();
  requestClose();
}

}  // namespace platform
