#pragma once
// A view: the window that shows a document inside a child frame, first in the command chain.
//
// It paints through `onDraw` and prints through the same routine: `print` runs the print flow of
// the standard commands (Print with the print dialog, Print without it, Print Preview), calling
// `onPreparePrinting`, `onBeginPrinting`, then `onPrepareDc` and `onPrint` for each page, and
// `onEndPrinting`. The preview runs the very same calls into page images with `PrintInfo::preview`
// set and shows them in a preview window; nothing goes to the printer. A cancelled print dialog
// prints nothing; a job that cannot start or end is reported to the user and leaves no file.
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

#include "platform/gui/frame/commands.h"
#include "platform/gui/print/printersettings.h"
#include "platform/gui/print/printpreview.h"
#include "platform/gui/window.h"

namespace platform {

class ChildFrame;
class Dc;
class Document;
class PrintPreview;

enum class PrintKind { Print, Direct, Preview };

struct PrintInfo {
  bool preview = false;  // pages go to the preview window
  bool direct = false;   // no print dialog
  int minPage = 1;
  int maxPage = 1;        // 0: until `continuePrinting` is cleared (onPrepareDc may clear it)
  int currentPage = 1;
  bool continuePrinting = true;
  bool failed = false;    // set by a print routine that could not finish: the job is dropped
  QRect printableRect;    // the page's drawing area in the Dc's pixels, from (0, 0)
  PrinterSettings settings;
  QString documentName;
};

class View : public Window, public CommandTarget {
  Q_OBJECT

 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* document() const { return document_; }
  ChildFrame* frame() const { return frame_; }

  // After the view is made and placed in its frame, before the document is read. False: the
  // view is not wanted (the frame goes and the open fails without a message).
  virtual bool onCreate() { return true; }
  // After the document is read, before the frame is first shown; the default calls onUpdate.
  virtual void onInitialUpdate();
  // The document changed; the default repaints.
  virtual void onUpdate(View* sender, intptr_t hint);
  // The view became (or stopped being) the active one.
  virtual void onActivateView(bool active) { (void)active; }

  // Printing (see the header's opening comment).
  virtual bool onPreparePrinting(PrintInfo& info) { return doPreparePrinting(info); }
  // Shows the print dialog for a plain Print (accepted: the choice becomes the process's printer
  // selection); Print without a dialog and the preview take the selection as it is.
  bool doPreparePrinting(PrintInfo& info);
  virtual void onBeginPrinting(Dc& dc, PrintInfo& info) { (void)dc, (void)info; }
  virtual void onPrepareDc(Dc& dc, PrintInfo& info);
  virtual void onPrint(Dc& dc, PrintInfo& info) { (void)info, onDraw(dc); }
  virtual void onEndPrinting(Dc& dc, PrintInfo& info) { (void)dc, (void)info; }
  virtual void onDraw(Dc& dc) { (void)dc; }
  // Runs the print flow; true when pages were printed (or previewed).
  bool print(PrintKind kind);
  PrintPreview* preview() const { return preview_.data(); }

 protected:
  void onPaint(Dc& dc, const QRegion& region) override;

 private:
  friend class ChildFrame;
  friend class Document;
  friend class DocumentTemplate;
  bool runPreview(PrintInfo& info);

  Document* document_ = nullptr;
  ChildFrame* frame_ = nullptr;
  QPointer<PrintPreview> preview_;
};

}  // namespace platform
