#pragma once
// A child frame of the main frame: one document window holding one view, with the document's
// title and the template's icon, maximised when created if the template asks. It takes commands
// after the view and the document. Closing it (its close box, the system close command, File
// Close) closes the document when it is the document's last frame, after the document agreed.
#include <QIcon>
#include <QMdiSubWindow>
#include <QPointer>

#include "platform/gui/frame/commands.h"
#include "platform/gui/window.h"

namespace platform {

class Document;
class MainFrame;
class View;

class ChildFrame : public Window, public CommandTarget {
  Q_OBJECT

 public:
  ChildFrame();
  ~ChildFrame() override;

  View* view() const { return view_; }
  Document* document() const;
  MainFrame* mainFrame() const { return main_; }
  QMdiSubWindow* subWindow() const { return sub_.data(); }

  void setIcon(const QIcon& icon);
  QIcon icon() const { return icon_; }
  void setMaximizedOnCreate(bool on) { maximizeOnCreate_ = on; }
  bool maximizedOnCreate() const { return maximizeOnCreate_; }
  // The document's title (with ":n" when the document has several frames).
  QString title() const;
  void updateTitle();

  // Closes as the close box would: the document too when this is its last frame (false when
  // the document refused).
  bool requestClose();
  // Ends the frame and its view now, without asking anyone.
  void destroyFrame();
  bool isClosing() const { return closing_; }

 protected:
  LResult defaultHandler(unsigned msg, WParam w, LParam l) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class MainFrame;
  friend class DocumentTemplate;
  void setView(View* view);

  View* view_ = nullptr;
  MainFrame* main_ = nullptr;
  QPointer<QMdiSubWindow> sub_;
  QIcon icon_;
  bool maximizeOnCreate_ = false;
  bool placed_ = false;  // has had a restored rectangle of its own
  bool closing_ = false;
};

}  // namespace platform
