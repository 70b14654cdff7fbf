/*
 * Builds, finds and removes the documents of one kind and owns them through documents_.
 * openDocumentFile joins the pieces: it registers the new document, has createFrame attach a view
 * and a frame, then loads the contents and shows them. A document leaves through removeDocument or
 * the destructor, and both clear its template_ before it is deleted.
 */
#include "platform/gui/frame/doctemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "platform/gui/frame/application.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/frame/mainframe.h"
#include "platform/gui/frame/view.h"

namespace platform {

DocumentTemplate::DocumentTemplate(Parts parts) : parts_(std::move(parts)), menu_(parts_.menu) {}

DocumentTemplate::~DocumentTemplate() {
  for (Document* d : documents_) {
    d->template_ = nullptr;
    delete d;
  }
}

std::vector<Document*> DocumentTemplate::documents() const {
  std::vector<Document*> out;
  for (Document* d : documents_) {
    if (!d->isClosing()) out.push_back(d);
  }
  return out;
}

Document* DocumentTemplate::findDocument(const QString& absolutePath) const {
  // cleanPath folds parts such as "..", but does not make a path absolute, so the caller must. The
  // result has the form setPathName stores.
  const QString want = QDir::cleanPath(absolutePath);
  for (Document* d : documents()) {
    if (!d->pathName().isEmpty() && d->pathName() == want) return d;
  }
  return nullptr;
}

bool DocumentTemplate::matches(const QString& path) const {
  if (parts_.fileFilter.isEmpty()) return true;
  const QString name = QFileInfo(path).fileName();
  const QStringList parts = parts_.fileFilter.split('|');
  // Descriptions and patterns alternate, so patterns sit at odd indexes: "Tracks|*.qrv;*.qrw|" has
  // "*.qrv;*.qrw" at 1, and "a.QRW" matches its second pattern.
  for (int i = 1; i < parts.size(); i += 2) {
    for (const QString& pattern : parts[i].split(';', Qt::SkipEmptyParts)) {
      const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                  QRegularExpression::CaseInsensitiveOption);
      if (re.match(name).hasMatch()) return true;
    }
  }
  return false;
}

ChildFrame* DocumentTemplate::createFrame(Document& doc) {
  Application* app = Application::instance();
  MainFrame* main = app ? app->mainFrame() : nullptr;
  if (!main || !parts_.makeView) return nullptr;
  ChildFrame* frame = parts_.makeFrame ? parts_.makeFrame() : new ChildFrame();
  if (!frame) return nullptr;
  frame->setIcon(parts_.icon);
  frame->setMaximizedOnCreate(parts_.maximized);
  View* view = parts_.makeView();
  if (!view) {
    delete frame;
    return nullptr;
  }
  frame->setView(view);
  doc.addView(view);
  main->addChild(frame);
  // Comes last, when the view already has its document, its frame and a place in the main window.
  if (!view->onCreate()) {
    frame->destroyFrame();
    return nullptr;
  }
  return frame;
}

Document* DocumentTemplate::openDocumentFile(const QString& path, bool makeVisible) {
  if (!parts_.makeDocument) return nullptr;
  std::unique_ptr<Document> made = parts_.makeDocument();
  if (!made) return nullptr;
  Document* doc = made.release();
  doc->template_ = this;
  documents_.push_back(doc);
  // Creating or loading may run code that closes the document or its frame, hence the guarded
  // pointers.
  QPointer<Document> guard(doc);
  ChildFrame* frame = createFrame(*doc);
  if (!frame) {
    removeDocument(doc);
    return nullptr;
  }
  QPointer<ChildFrame> frameGuard(frame);
  bool ok = false;
  if (path.isEmpty()) {
    // The counter goes up before the number is added: the first title is plain "Untitled", the
    // second "Untitled2".
    doc->setTitle(untitledCount_++ == 0 ? parts_.untitled : parts_.untitled + QString::number(untitledCount_));
    ok = doc->onNewDocument();
  } else {
    ok = doc->onOpenDocument(path);
  }
  if (!guard) return nullptr;  // the document closed itself
  if (!ok) {
    if (frameGuard) frameGuard->destroyFrame();
    // Destroying the frame may already have closed the document, which is then not removed again.
    if (guard && !doc->isClosing()) removeDocument(doc);
    return nullptr;
  }
  if (!path.isEmpty()) doc->setPathName(path, true);
  if (!frameGuard || frameGuard->isClosing()) return doc;
  if (View* v = frame->view()) v->onInitialUpdate();
  if (makeVisible && frameGuard && frame->mainFrame()) frame->mainFrame()->showChild(frame);
  return doc;
}

void DocumentTemplate::removeDocument(Document* doc) {
  // The search compares addresses only, so a second call for the same document does nothing.
  auto it = std::find(documents_.begin(), documents_.end(), doc);
  if (it == documents_.end()) return;
  documents_.erase(it);
  doc->template_ = nullptr;
  doc->closing_ = true;
  // Later: the document may be running one of its own operations now.
  doc->deleteLater();
}

void DocumentTemplate::closeAllDocuments() {
  // documents() returns a copy, which stays valid while onCloseDocument shrinks documents_.
  for (Document* d : documents()) d->onCloseDocument();
}

}  // namespace platform
