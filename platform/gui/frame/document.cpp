/*
 * Keeps a document's path, title, modified flag and views together, with default steps for
 * opening, saving and closing. Views and document point at each other, and addView, removeView and
 * the destructor keep both ends in step. A title change flows out to the frames and the main
 * frame. Closing goes through the frames first and ends in the template, which deletes the
 * document later.
 */
#include "platform/gui/frame/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/gui/frame/application.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/frame/mainframe.h"
#include "platform/gui/frame/view.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"

namespace platform {

Document::Document() = default;

Document::~Document() {
  for (View* v : views_) v->document_ = nullptr;
}

void Document::setPathName(const QString& path, bool addToRecent) {
  // Absolute and clean, the form DocumentTemplate::findDocument compares with: "/a/b/../c.qrv"
  // becomes "/a/c.qrv" and the title "c.qrv".
  path_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  setTitle(QFileInfo(path_).fileName());
  if (addToRecent) {
    if (Application* app = Application::instance()) app->addToRecentFileList(path_);
  }
}

void Document::setTitle(const QString& title) {
  title_ = title;
  for (ChildFrame* f : frames()) f->updateTitle();
  if (Application* app = Application::instance(); app && app->mainFrame()) app->mainFrame()->updateTitle();
}

std::vector<ChildFrame*> Document::frames() const {
  std::vector<ChildFrame*> out;
  for (View* v : views_) {
    // Several views may share a frame; it is listed once, at the place of its first view.
    if (v->frame() && std::find(out.begin(), out.end(), v->frame()) == out.end()) out.push_back(v->frame());
  }
  return out;
}

bool Document::onNewDocument() {
  deleteContents();
  setModifiedFlag(false);
  return true;
}

bool Document::onOpenDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    QWidget* parent = Application::instance() ? static_cast<QWidget*>(Application::instance()->mainFrame()) : nullptr;
    PromptService::instance().messageBox(
        QStringLiteral("Cannot open the file \"%1\": %2.").arg(QDir::toNativeSeparators(path), file.errorString()),
        Application::instance() ? Application::instance()->programName() : QString(), MessageIcon::Error,
        MessageButtons::Ok, parent);
    return false;
  }
  // The old contents go only once the file is open, so a file that cannot be opened leaves them
  // alone. The flag is cleared before load, which can set it again.
  deleteContents();
  setModifiedFlag(false);
  return load(file);
}

bool Document::load(QFile& file) {
  (void)file;
  return true;
}

bool Document::saveModified() {
  if (!isModified()) return true;
  const QString name = title_.isEmpty() ? QStringLiteral("Untitled") : title_;
  QWidget* parent = Application::instance() ? static_cast<QWidget*>(Application::instance()->mainFrame()) : nullptr;
  const int answer = PromptService::instance().messageBox(
      QStringLiteral("Save changes to %1?").arg(name),
      Application::instance() ? Application::instance()->programName() : QString(), MessageIcon::Warning,
      MessageButtons::YesNoCancel, parent);
  if (answer == kIdCancel) return false;
  if (answer == kIdNo) return true;
  // Reached for an answer other than Cancel or No; a failed save gives false, like Cancel. path_
  // is still empty if no path was ever set.
  return onSaveDocument(path_);
}

bool Document::onSaveDocument(const QString& path) {
  (void)path;
  PromptService::instance().messageBox(QStringLiteral("%1 cannot be saved.").arg(title_), QString(), MessageIcon::Error,
                                       MessageButtons::Ok);
  return false;
}

void Document::onCloseDocument() {
  if (closing_) return;
  // Set first, so that a nested call while the frames are being destroyed returns at once.
  closing_ = true;
  for (ChildFrame* f : frames()) f->destroyFrame();
  deleteContents();
  if (template_) template_->removeDocument(this);
}

void Document::updateAllViews(View* sender, intptr_t hint) {
  // The loop runs over a copy, because onUpdate may add or remove views.
  for (View* v : std::vector<View*>(views_)) {
    if (v != sender) v->onUpdate(sender, hint);
  }
}

void Document::addView(View* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
  view->document_ = this;
}

void Document::removeView(View* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  // A view that has already been given to another document keeps its new pointer.
  if (view->document_ == this) view->document_ = nullptr;
}

}  // namespace platform
