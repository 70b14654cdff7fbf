#include "tools/showcase/showcaseapp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <cstdio>

#include "platform/draw/dcpainter.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/promptservice.h"

using namespace platform;

namespace showcase {

namespace {

Font arial(const Dc& dc, int tenthsOfPoint, int weight = 400) {
  Font f;
  f.face = "Arial";
  f.height = pointFontHeight(dc, tenthsOfPoint);
  f.weight = weight;
  return f;
}

class ShowcaseChild : public ChildFrame {
 public:
  ShowcaseChild() {
    addCommand(kRefresh, [this] {
      if (view()) view()->invalidate();
    });
  }
};

}  // namespace

// ------------------------------------------------------------------------------ document

bool ShowcaseDocument::onOpenDocument(const QString& path) {
  if (Document::onOpenDocument(path)) return true;
  // The views exist before the file is read, so they hear of the failure.
  for (View* v : views()) {
    if (auto* sv = qobject_cast<ShowcaseView*>(v)) sv->noteFailedOpen();
  }
  return false;
}

bool ShowcaseDocument::load(QFile& file) {
  const QByteArray bytes = file.read(4 << 20);
  if (bytes.contains('\0')) {
    PromptService::instance().messageBox(QStringLiteral("\"%1\" is not a text file.").arg(file.fileName()),
                                         QStringLiteral("Showcase"), MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  lines_ = QString::fromUtf8(bytes).split('\n');
  if (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.removeLast();
  return true;
}

// ------------------------------------------------------------------------------ view

ShowcaseView::ShowcaseView() {
  setBackgroundColour(Qt::white);
  addCommand(kToggleGrid, [this] {
    grid_ = !grid_;
    invalidate();
  }, [this](CommandState& s) { s.checked = grid_; });
  addCommand(kLineCount, [this] {
    if (frame() && frame()->mainFrame() && doc())
      frame()->mainFrame()->setMessageText(QStringLiteral("%1 lines").arg(doc()->lines().size()));
  });
}

ShowcaseDocument* ShowcaseView::doc() const { return qobject_cast<ShowcaseDocument*>(document()); }

void ShowcaseView::onDraw(Dc& dc) {
  const int w = width(), h = height();
  dc.fillRect({0, 0, w, h}, Brush::solid(colors::white));
  if (grid_) {
    dc.selectPen(Pen(PenStyle::Dot, 0, ColorRef::rgb(190, 190, 220)));
    for (int x = 0; x < w; x += 24) {
      dc.moveTo(x, 0);
      dc.lineTo(x, h);
    }
    for (int y = 0; y < h; y += 24) {
      dc.moveTo(0, y);
      dc.lineTo(w, y);
    }
  }
  // A track sketched as a curve, with a start and an end mark.
  const Point curve[] = {{20, h - 30}, {w / 3, h / 3}, {2 * w / 3, h - 10}, {w - 20, 40}};
  dc.selectPen(Pen(PenStyle::Solid, 3, ColorRef::rgb(200, 40, 40)));
  dc.polyBezier(curve, 4);
  dc.selectPen(Pen(PenStyle::Solid, 1, colors::black));
  dc.selectBrush(Brush::solid(ColorRef::rgb(40, 160, 40)));
  dc.ellipse(14, h - 36, 27, h - 23);
  dc.selectBrush(Brush::solid(ColorRef::rgb(40, 40, 200)));
  dc.ellipse(w - 26, 34, w - 13, 47);
  dc.selectFont(arial(dc, 90));
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.setTextColour(colors::black);
  if (ShowcaseDocument* d = doc()) {
    int y = 6;
    for (const QString& line : d->lines()) {
      if (y > h) break;
      dc.textOut(8, y, line.toStdString());
      y += dc.textMetrics().height + 2;
    }
  }
}

bool ShowcaseView::onPreparePrinting(PrintInfo& info) {
  const int lines = doc() ? int(doc()->lines().size()) : 0;
  info.maxPage = std::max(1, (lines + kLinesPerPage - 1) / kLinesPerPage);
  return doPreparePrinting(info);
}

void ShowcaseView::onPrint(Dc& dc, PrintInfo& info) {
  printed_.push_back({info.currentPage, info.preview});
  const int ppi = dc.logPixelsY();
  const int margin = ppi / 2;
  const QRect area = info.printableRect;
  dc.selectPen(Pen(PenStyle::Solid, std::max(1, ppi / 72), colors::black));
  dc.selectBrush(Brush::null());
  dc.rectangle(margin, margin, area.width() - margin, area.height() - margin);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.setTextColour(colors::black);
  dc.selectFont(arial(dc, 140, 700));
  const QString title = QStringLiteral("%1 - page %2 of %3").arg(info.documentName).arg(info.currentPage).arg(info.maxPage);
  dc.textOut(margin + ppi / 4, margin + ppi / 4, title.toStdString());
  dc.selectFont(arial(dc, 100));
  const int lineHeight = dc.textMetrics().height * 6 / 5;
  int y = margin + ppi;
  if (ShowcaseDocument* d = doc()) {
    const int first = (info.currentPage - 1) * kLinesPerPage;
    for (int i = first; i < std::min<int>(first + kLinesPerPage, int(d->lines().size())); ++i) {
      dc.textOut(margin + ppi / 4, y, d->lines()[i].toStdString());
      y += lineHeight;
    }
  }
}

// ------------------------------------------------------------------------------ frame

ShowcaseFrame::ShowcaseFrame() : MainFrame(QStringLiteral("Showcase")) {
  setDefaultMenu(mainMenu());
  ToolBar& bar = addToolBar(toolBarTemplate());
  (void)bar;
  statusBar().setPanes(statusPanes());
  addCommand(kFloatToolBar, [this] { floatOrDockToolBar(); }, [this](CommandState& s) {
    s.enabled = toolBar() != nullptr;
    s.text = toolBar() && toolBar()->pane().state() == DockPane::State::Floating ? QStringLiteral("Dock &Toolbar")
                                                                                  : QStringLiteral("&Float Toolbar");
  });
  setAcceptDrops(true);
  resize(900, 680);
}

void ShowcaseFrame::floatOrDockToolBar() {
  ToolBar* bar = toolBar();
  if (!bar) return;
  DockPane& pane = bar->pane();
  if (pane.state() == DockPane::State::Floating) {
    pane.dock(dockArea(DockSide::Top));
  } else {
    pane.floatAt(mapToGlobal(QPoint(width() / 3, height() / 3)));
  }
}

// ------------------------------------------------------------------------------ application

ShowcaseApp::ShowcaseApp() : Application(QStringLiteral("Showcase")) {
  setRegistryKey(QStringLiteral("Tervalume Systems, Inc."));
  loadStdProfileSettings(4);
  // The real-time area file of the viewer never goes on the list; the showcase does the same.
  recentFiles()->setExclusion(
      [](const QString& p) { return QFileInfo(p).fileName().compare("Last.are", Qt::CaseInsensitive) == 0; });
  const std::pair<int, const char*> strings[] = {
      {cmd::kFileNew, "Create a new document\nNew"},
      {cmd::kFileOpen, "Open an existing document\nOpen"},
      {cmd::kFileClose, "Close the active document\nClose"},
      {cmd::kFilePrint, "Print the active document\nPrint"},
      {cmd::kFilePrintPreview, "Display full pages\nPrint Preview"},
      {cmd::kFilePrintSetup, "Change the printer and printing options\nPrint Setup"},
      {cmd::kAppExit, "Quit the application\nExit"},
      {cmd::kAppAbout, "Display program information\nAbout"},
      {kToggleGrid, "Show or hide the grid\nGrid"},
      {kOpenInEditor, "Open the document in the text editor\nText Editor"},
      {cmd::kIdleMessageString, "Ready"},
  };
  for (const auto& [id, text] : strings) setString(id, QString::fromUtf8(text));
  setOpenFileDialog(QStringLiteral("Open"), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
  addCommand(cmd::kAppAbout, [this] {
    PromptService::instance().messageBox(QStringLiteral("Showcase of the platform layer"), QStringLiteral("About Showcase"),
                                         MessageIcon::Information, MessageButtons::Ok, frame());
  });

  DocumentTemplate::Parts parts;
  parts.resourceId = kDocumentMenu;
  parts.menu = documentMenu();
  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(Qt::white);
  {
    PainterDc dc(icon);
    dc.selectPen(Pen(PenStyle::Solid, 1, colors::black));
    dc.selectBrush(Brush::solid(ColorRef::rgb(255, 240, 160)));
    dc.rectangle(2, 1, 14, 15);
    for (int y = 4; y < 13; y += 3) {
      dc.moveTo(4, y);
      dc.lineTo(12, y);
    }
  }
  parts.icon = QIcon(QPixmap::fromImage(icon));
  parts.fileFilter = QStringLiteral("Text Files (*.txt)|*.txt|");
  parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
  parts.makeView = [] { return new ShowcaseView(); };
  parts.makeFrame = [] { return new ShowcaseChild(); };
  addDocumentTemplate(std::make_unique<DocumentTemplate>(std::move(parts)));
  // Appended while the program runs, as the viewer appends its data-cutting item.
  documentTemplates().front()->menu().append(2, MenuItem::separator());
  documentTemplates().front()->menu().append(2, MenuItem::command(kLineCount, QStringLiteral("&Line Count")));
}

ShowcaseApp::~ShowcaseApp() {
  saveStdProfileSettings();
  if (frame_) frame_->destroyWindow();
  for (const auto& t : documentTemplates()) t->closeAllDocuments();
  frame_.reset();
}

ShowcaseFrame& ShowcaseApp::createMainFrame() {
  frame_ = std::make_unique<ShowcaseFrame>();
  setMainFrame(frame_.get());
  // Documents reach the frame through the application: connect the document-level command.
  return *frame_;
}

// ------------------------------------------------------------------------------ menus and bars

MenuTemplate mainMenu() {
  MenuTemplate t;
  t.resourceId = kMainMenu;
  t.popups = {
      MenuItem::popup("&File", {MenuItem::command(cmd::kFileNew, "&New\tCtrl+N"),
                                MenuItem::command(cmd::kFileOpen, "&Open...\tCtrl+O"), MenuItem::separator(),
                                MenuItem::command(cmd::kFilePrintSetup, "P&rint Setup..."), MenuItem::separator(),
                                MenuItem::recentFiles(), MenuItem::separator(),
                                MenuItem::command(cmd::kAppExit, "E&xit")}),
      MenuItem::popup("&View", {MenuItem::command(cmd::kViewToolBar, "&Toolbar"),
                                MenuItem::command(cmd::kViewStatusBar, "&Status Bar")}),
      MenuItem::popup("&Help", {MenuItem::command(cmd::kAppAbout, "&About Showcase...")}),
  };
  return t;
}

MenuTemplate documentMenu() {
  MenuTemplate t;
  t.resourceId = kDocumentMenu;
  t.popups = {
      MenuItem::popup("&File", {MenuItem::command(cmd::kFileNew, "&New\tCtrl+N"),
                                MenuItem::command(cmd::kFileOpen, "&Open...\tCtrl+O"),
                                MenuItem::command(cmd::kFileClose, "&Close"), MenuItem::separator(),
                                MenuItem::command(cmd::kFilePrint, "&Print...\tCtrl+P"),
                                MenuItem::command(cmd::kFilePrintPreview, "Print Pre&view"),
                                MenuItem::command(cmd::kFilePrintSetup, "P&rint Setup..."), MenuItem::separator(),
                                MenuItem::recentFiles(), MenuItem::separator(),
                                MenuItem::command(cmd::kAppExit, "E&xit")}),
      MenuItem::popup("&View", {MenuItem::command(cmd::kViewToolBar, "&Toolbar"),
                                MenuItem::command(cmd::kViewStatusBar, "&Status Bar"), MenuItem::separator(),
                                MenuItem::command(kToggleGrid, "&Grid")}),
      MenuItem::popup("&Tools", {MenuItem::command(kOpenInEditor, "Open in &Editor"),
                                 MenuItem::command(kRefresh, "&Refresh"),
                                 MenuItem::command(kFloatToolBar, "&Float Toolbar"),
                                 MenuItem::command(kUpdateFirmware, "Update &Firmware")}),
      MenuItem::popup("&Window",
                      {MenuItem::command(cmd::kWindowCascade, "&Cascade"),
                       MenuItem::command(cmd::kWindowTileHorizontal, "&Tile")},
                      kMenuWindowList),
      MenuItem::popup("&Help", {MenuItem::command(cmd::kAppAbout, "&About Showcase...")}),
  };
  return t;
}

ToolBarTemplate toolBarTemplate() {
  ToolBarTemplate t;
  t.resourceId = kMainMenu;
  t.buttons = {cmd::kFileNew, cmd::kFileOpen, 0, cmd::kFilePrint, cmd::kFilePrintPreview, 0,
               kToggleGrid, kOpenInEditor, 0, cmd::kAppAbout};
  t.glyphs = drawGlyphs(t.buttons);
  return t;
}

std::vector<StatusPane> statusPanes() {
  return {StatusPane::blanks(1, 13), StatusPane::blanks(2, 21), StatusPane::blanks(3, 24)};
}

QImage drawGlyphs(const std::vector<int>& buttons) {
  int count = 0;
  for (int id : buttons) count += id != 0;
  QImage strip(16 * std::max(1, count), 16, QImage::Format_RGB32);
  strip.fill(QColor(192, 192, 192));
  PainterDc dc(strip);
  const ColorRef black = colors::black, white = colors::white;
  int i = 0;
  for (int id : buttons) {
    if (id == 0) continue;
    const int x = 16 * i++;
    dc.selectPen(Pen(PenStyle::Solid, 1, black));
    switch (id) {
      case cmd::kFileNew:
        dc.selectBrush(Brush::solid(white));
        dc.rectangle(x + 3, 1, x + 13, 15);
        break;
      case cmd::kFileOpen: {
        dc.selectBrush(Brush::solid(ColorRef::rgb(230, 200, 80)));
        const Point folder[] = {{x + 1, 4}, {x + 6, 4}, {x + 7, 5}, {x + 14, 5}, {x + 14, 13}, {x + 1, 13}};
        dc.polygon(folder, 6);
        break;
      }
      case cmd::kFilePrint:
        dc.selectBrush(Brush::solid(white));
        dc.rectangle(x + 4, 1, x + 12, 7);
        dc.selectBrush(Brush::solid(ColorRef::rgb(128, 128, 128)));
        dc.rectangle(x + 1, 7, x + 15, 13);
        break;
      case cmd::kFilePrintPreview:
        dc.selectBrush(Brush::solid(white));
        dc.rectangle(x + 2, 1, x + 11, 14);
        dc.selectBrush(Brush::null());
        dc.ellipse(x + 6, 6, x + 13, 13);
        dc.moveTo(x + 12, 12);
        dc.lineTo(x + 15, 15);
        break;
      case kToggleGrid:
        for (int k = 2; k <= 14; k += 4) {
          dc.moveTo(x + k, 2);
          dc.lineTo(x + k, 15);
          dc.moveTo(x + 2, k);
          dc.lineTo(x + 15, k);
        }
        break;
      case kOpenInEditor: {
        dc.selectPen(Pen(PenStyle::Solid, 2, ColorRef::rgb(0, 0, 160)));
        const Point pencil[] = {{x + 3, 13}, {x + 6, 9}, {x + 10, 9}, {x + 13, 3}};
        dc.polyBezier(pencil, 4);
        break;
      }
      default: {
        dc.selectBrush(Brush::solid(ColorRef::rgb(0, 0, 160)));
        dc.ellipse(x + 2, 2, x + 14, 14);
        Font f;
        f.face = "Arial";
        f.height = -10;
        f.weight = 700;
        dc.selectFont(f);
        dc.setTextColour(white);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.setTextAlign(textalign::Centre | textalign::Top);
        dc.textOut(x + 8, 3, "?");
        dc.setTextAlign(textalign::Left | textalign::Top);
        break;
      }
    }
  }
  return strip;
}

// ------------------------------------------------------------------------------ self-test

bool recordLaunchIfAsked(int argc, char** argv) {
  const char* where = std::getenv("SHOWCASE_RECORD_LAUNCH");
  if (!where || !*where) return false;
  // Written whole under another name and renamed, so a reader never sees half of it.
  const QString target = QString::fromLocal8Bit(where);
  QFile out(target + ".part");
  if (out.open(QIODevice::WriteOnly)) {
    out.write(QByteArray("argc=") + QByteArray::number(argc - 1) + "\n");
    for (int i = 1; i < argc; ++i) out.write(QByteArray(argv[i]) + "\n");
    if (const char* p = std::getenv("PLATFORM_LAUNCH_PROGRAM")) out.write(QByteArray("program=") + p + "\n");
    out.close();
    QFile::remove(target);
    QFile::rename(target + ".part", target);
  }
  return true;
}

namespace {

bool writeText(const QString& path, int lines) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  for (int i = 1; i <= lines; ++i) f.write(QStringLiteral("Line %1 of %2: track point %3\n").arg(i).arg(lines).arg(i * 7).toUtf8());
  return f.commit();
}

}  // namespace

int selfTest(const QString& folderIn) {
  std::vector<std::string> failures;
  auto check = [&failures](bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) failures.push_back(what);
    return ok;
  };
  const QString folder = QFileInfo(folderIn).absoluteFilePath();
  if (!check(QDir().mkpath(folder), "the folder " + folder.toStdString() + " exists")) return 1;
  PromptService& prompts = PromptService::instance();
  prompts.setTestMode(true);
  prompts.setFailureHandler([&failures](const std::string& f) {
    std::printf("FAILED: %s\n", f.c_str());
    failures.push_back(f);
  });

  ShowcaseApp app;
  ShowcaseFrame& frame = app.createMainFrame();
  frame.show();
  const QString first = folder + "/first track.txt";
  const QString second = folder + "/second;track $(touch x).txt";
  check(writeText(first, 12) && writeText(second, 55), "sample documents written");
  check(app.openDocumentFile(first) != nullptr, "the first document opens");
  check(app.openDocumentFile(second) != nullptr, "the second document opens");
  check(frame.childFrames().size() == 2, "two child windows");
  check(frame.windowTitle() == "Showcase - second;track $(touch x).txt",
        "the title names the active document: " + frame.windowTitle().toStdString());
  check(frame.shownMenu() && frame.shownMenu()->resourceId() == kDocumentMenu, "the document menu is shown");

  const QString pdf = folder + "/print.pdf";
  PrinterSettings settings = PrinterSelection::instance().settings();
  settings.printerName.clear();
  settings.outputFile = pdf;
  settings.orientation = PageOrientation::Portrait;
  PrinterSelection::instance().setSettings(settings);
  auto* view = qobject_cast<ShowcaseView*>(frame.activeView());
  check(view && view->print(PrintKind::Direct), "the active document prints");
  check(QFileInfo(pdf).size() > 0, "the PDF " + pdf.toStdString() + " is written");
  check(view && view->printedPages().size() == 2, "two pages printed");

  const bool strayBefore = QFileInfo::exists("x");
  const QString record = folder + "/launch.txt";
  QFile::remove(record);
  qputenv("SHOWCASE_RECORD_LAUNCH", record.toLocal8Bit());
  Launcher::instance().setSubstitute(QCoreApplication::applicationFilePath());
  const Status launched = Launcher::instance().open(ProgramKind::TextEditor, second);
  check(launched.ok(), "the text editor starts: " + launched.message());
  QElapsedTimer waited;
  waited.start();
  while (!QFileInfo::exists(record) && waited.elapsed() < 30000) QThread::msleep(20);
  QFile rec(record);
  QStringList recorded;
  if (rec.open(QIODevice::ReadOnly)) recorded = QString::fromUtf8(rec.readAll()).split('\n', Qt::SkipEmptyParts);
  check(recorded.size() >= 2 && recorded[0] == "argc=1" && recorded[1] == second,
        "the substitute got the path as its one argument: " + recorded.join(" | ").toStdString());
  check(!QFileInfo::exists(folder + "/x") && (strayBefore || !QFileInfo::exists("x")), "nothing ran the path as a command");
  qunsetenv("SHOWCASE_RECORD_LAUNCH");

  frame.close();
  QApplication::processEvents();
  prompts.setFailureHandler({});
  std::printf("%s\n", failures.empty() ? "self-test passed" : "self-test FAILED");
  return failures.empty() ? 0 : 1;
}

}  // namespace showcase
