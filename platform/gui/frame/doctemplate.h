#pragma once
// A document template: what a kind of document is made of (its document, child frame and view
// factories), the menu shown while one of its documents is active, its icon and its file filter.
//
// `openDocumentFile` makes the document, its frame and its view first (the view's `onCreate` may
// refuse), then reads the file, so a failed open reaches the view; on failure all three go and
// nothing is returned. On success the path is set (and goes on the recent-file list), the view
// gets its initial update and the frame is shown and activated.
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/frame/menu.h"

namespace platform {

class ChildFrame;
class Document;
class View;

class DocumentTemplate {
 public:
  struct Parts {
    int resourceId = 0;
    MenuTemplate menu;   // shown while one of the template's documents is active
    QIcon icon;          // of the child frames
    QString fileFilter;  // "Track Files (*.qrv)|*.qrv|" for File Open; empty: all files
    QString untitled = QStringLiteral("Untitled");
    bool maximized = false;  // child frames open maximised
    std::function<std::unique_ptr<Document>()> makeDocument;
    std::function<View*()> makeView;
    std::function<ChildFrame*()> makeFrame;  // a plain ChildFrame when empty
  };

  explicit DocumentTemplate(Parts parts);
  ~DocumentTemplate();
  DocumentTemplate(const DocumentTemplate&) = delete;
  DocumentTemplate& operator=(const DocumentTemplate&) = delete;

  int resourceId() const { return parts_.resourceId; }
  Menu& menu() { return menu_; }
  const QIcon& icon() const { return parts_.icon; }
  const QString& fileFilter() const { return parts_.fileFilter; }

  // Opens `path` as a new document, or makes an empty one when `path` is empty.
  Document* openDocumentFile(const QString& path, bool makeVisible = true);
  std::vector<Document*> documents() const;
  Document* findDocument(const QString& absolutePath) const;
  // True when the filter names the file's extension (or there is no filter).
  bool matches(const QString& path) const;
  // Closes every document of the template without asking.
  void closeAllDocuments();

 private:
  friend class Document;
  ChildFrame* createFrame(Document& doc);
  void removeDocument(Document* doc);

  Parts parts_;
  Menu menu_;
  std::vector<Document*> documents_;
  int untitledCount_ = 0;
};

}  // namespace platform
