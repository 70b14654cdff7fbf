#pragma once
// The showcase: a small MDI program on the platform layer, the way the viewer is built. Its
// documents are text files; its view draws the lines over a sketch and prints them, a page per
// forty lines. It has a menu without documents and one with them, a tool bar of its own glyphs
// that docks and floats, a status bar with fixed panes, a recent-file list that leaves out
// "Last.are", and a command that opens the document in the text editor.
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/gui/frame/application.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/frame/mainframe.h"
#include "platform/gui/frame/view.h"

namespace showcase {

// Commands of the showcase's own (the standard ones are in platform/gui/frame/commands.h).
enum Command : int {
  kToggleGrid = 32801,      // view: draws a grid under the text (checked while on)
  kOpenInEditor = 32802,    // document: opens the file in the text editor
  kRefresh = 32803,         // child frame: repaints the view
  kFloatToolBar = 32804,    // main frame: floats the tool bar, or docks it again
  kUpdateFirmware = 32805,  // no handler: always grey
  kLineCount = 32806,       // appended to the Tools menu at run time
};

// Resource numbers of the menus and the tool bar, as the viewer numbers its own.
constexpr int kMainMenu = 128;
constexpr int kDocumentMenu = 129;
constexpr int kLinesPerPage = 40;

class ShowcaseDocument : public platform::Document {
  Q_OBJECT

 public:
  const QStringList& lines() const { return lines_; }
  bool onOpenDocument(const QString& path) override;

 protected:
  bool load(QFile& file) override;
  void deleteContents() override { lines_.clear(); }

 private:
  QStringList lines_;
};

class ShowcaseView : public platform::View {
  Q_OBJECT

 public:
  ShowcaseView();
  ShowcaseDocument* doc() const;
  bool grid() const { return grid_; }
  int failedOpensSeen() const { return failedOpens_; }
  void noteFailedOpen() { ++failedOpens_; }
  // What the print routine was called with, page by page (for the tests).
  struct PrintedPage {
    int page = 0;
    bool preview = false;
  };
  const std::vector<PrintedPage>& printedPages() const { return printed_; }

  void onDraw(platform::Dc& dc) override;
  bool onPreparePrinting(platform::PrintInfo& info) override;
  void onPrint(platform::Dc& dc, platform::PrintInfo& info) override;

 private:
  bool grid_ = false;
  int failedOpens_ = 0;
  std::vector<PrintedPage> printed_;
};

class ShowcaseFrame : public platform::MainFrame {
  Q_OBJECT

 public:
  ShowcaseFrame();
  void floatOrDockToolBar();
};

class ShowcaseApp : public platform::Application {
 public:
  ShowcaseApp();
  ~ShowcaseApp() override;
  // Makes the main frame with its menus, bars and panes (not shown).
  ShowcaseFrame& createMainFrame();
  ShowcaseFrame* frame() const { return frame_.get(); }

 private:
  std::unique_ptr<ShowcaseFrame> frame_;
};

// The two menus, the tool bar and the status panes.
platform::MenuTemplate mainMenu();
platform::MenuTemplate documentMenu();
platform::ToolBarTemplate toolBarTemplate();
std::vector<platform::StatusPane> statusPanes();
// The tool bar's glyphs, drawn through a device context: one 16 by 16 square per button.
QImage drawGlyphs(const std::vector<int>& buttons);

// Runs the self-test into `folder`: two documents, a PDF, a launch. 0 when everything held.
int selfTest(const QString& folder);
// With SHOWCASE_RECORD_LAUNCH set, the showcase only writes its arguments there and ends (it
// stands in for a launched program).
bool recordLaunchIfAsked(int argc, char** argv);

}  // namespace showcase
