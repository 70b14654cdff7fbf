#pragma once
// A document: what one file holds, shown by one or more views (each in a child frame of the main
// frame). It has a path and a title, a modified flag, its views and the template that made it,
// and takes commands after its active view (commands.h).
//
// Its life, as the template drives it: made, its frame and view made, then `onNewDocument` or
// `onOpenDocument(path)` (which reads the file through `load`; a failure is reported to the user
// and the open fails with the views already there), then `setPathName`. Closing runs
// `onCloseDocument`, which closes every frame of the document and lets the document go.
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/gui/frame/commands.h"

class QFile;

namespace platform {

class ChildFrame;
class DocumentTemplate;
class View;

class Document : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  Document();
  ~Document() override;

  QString pathName() const { return path_; }
  // The full path (folder and name) becomes the document's and the file's name its title; with
  // `addToRecent` the path goes on the application's recent-file list.
  virtual void setPathName(const QString& path, bool addToRecent = true);
  QString title() const { return title_; }
  // Also titles the document's frames and the main frame.
  virtual void setTitle(const QString& title);

  virtual bool isModified() const { return modified_; }
  virtual void setModifiedFlag(bool modified = true) { modified_ = modified; }

  const std::vector<View*>& views() const { return views_; }
  std::vector<ChildFrame*> frames() const;
  DocumentTemplate* documentTemplate() const { return template_; }
  bool isClosing() const { return closing_; }

  // An empty document: the contents go, the modified flag is cleared.
  virtual bool onNewDocument();
  // Opens `path` and hands it to `load`; false (after telling the user) when it cannot be read.
  virtual bool onOpenDocument(const QString& path);
  // Closes every frame of the document (their views go with them) and lets the document go.
  virtual void onCloseDocument();
  // Before closing: a modified document asks whether to save it; false keeps it open.
  virtual bool saveModified();
  // Writes the document; this layer has no format, so the default refuses.
  virtual bool onSaveDocument(const QString& path);
  virtual void deleteContents() {}
  // Tells every view but `sender` that the document changed.
  void updateAllViews(View* sender, intptr_t hint = 0);

 protected:
  // Reads the opened file; false when its content cannot be used (the open then fails).
  virtual bool load(QFile& file);

 private:
  friend class ChildFrame;
  friend class View;
  friend class DocumentTemplate;
  void addView(View* view);
  void removeView(View* view);

  QString path_;
  QString title_;
  bool modified_ = false;
  bool closing_ = false;
  std::vector<View*> views_;
  DocumentTemplate* template_ = nullptr;
};

}  // namespace platform
