/*
 * Routes the standard file commands, the recent-file list and the command line into opening
 * documents through the registered templates. The constructor binds command ids to virtual
 * handlers, so a program changes a command by overriding its handler. Templates own the opening of
 * documents, and their order matters: the first serves File New and files that no filter matches.
 * Set the registry key before loading the recent files, because the profile path is worked out at
 * that moment.
 */
#include "platform/gui/frame/application.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/frame/mainframe.h"
#include "platform/gui/frame/view.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/promptservice.h"

namespace platform {

namespace {
Application* g_application = nullptr;
}

Application::Application(QString programName) : program_(std::move(programName)) {
  // The first object made becomes the instance; a later one leaves it in place.
  if (!g_application) g_application = this;
  addCommand(cmd::kFileNew, [this] { onFileNew(); });
  addCommand(cmd::kFileOpen, [this] { onFileOpen(); });
  addCommand(cmd::kFilePrintSetup, [this] { onFilePrintSetup(); });
  addCommand(cmd::kAppExit, [this] { onAppExit(); });
  // The id's offset from kFileRecentFirst is the list index. With two entries only the first two
  // ids are enabled, and none before loadStdProfileSettings has made the list.
  addCommandRange(cmd::kFileRecentFirst, cmd::kFileRecentLast,
                  [this](int id) { onOpenRecentFile(id - cmd::kFileRecentFirst); },
                  [this](CommandState& s) {
                    s.enabled = recent_ && s.id - cmd::kFileRecentFirst < recent_->count();
                  });
}

Application::~Application() {
  // Destroys the templates while instance() and the other members still exist, so code run by
  // their destruction can still use them.
  templates_.clear();
  if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

void Application::setRegistryKey(const QString& maker) { maker_ = maker; }

Settings Application::profile(const QString& section) const {
  // Without a maker the program's name stands in, giving Software\<program>\<program>\<section>.
  const QString maker = maker_.isEmpty() ? program_ : maker_;
  return Settings::currentUser(("Software\\" + maker + "\\" + program_ + "\\" + section).toStdString());
}

void Application::loadStdProfileSettings(int count) {
  recent_ = std::make_unique<RecentFileList>(profile(QStringLiteral("Recent File List")), count);
  recent_->load();
}

// With no list loaded there is nothing to save, and a default Status is returned.
Status Application::saveStdProfileSettings() const { return recent_ ? recent_->save() : Status(); }

void Application::addToRecentFileList(const QString& path) {
  if (recent_) recent_->add(path);
}

// Takes ownership. The returned reference stays valid as more templates are added, since the
// vector moves only the pointers.
DocumentTemplate& Application::addDocumentTemplate(std::unique_ptr<DocumentTemplate> t) {
  templates_.push_back(std::move(t));
  return *templates_.back();
}

std::vector<Document*> Application::documents() const {
  std::vector<Document*> out;
  for (const auto& t : templates_) {
    for (Document* d : t->documents()) out.push_back(d);
  }
  return out;
}

void Application::setMainFrame(MainFrame* frame) { frame_ = frame; }
MainFrame* Application::mainFrame() const { return frame_; }

Document* Application::openDocumentFile(const QString& path) {
  if (path.isEmpty() || templates_.empty()) return nullptr;
  // Makes the path absolute and removes "." and ".." parts, so that different spellings of one
  // path compare equal in findDocument. Symbolic links are not resolved.
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // A file that is already open: its document comes to the front.
  for (const auto& t : templates_) {
    if (Document* d = t->findDocument(full)) {
      if (!d->frames().empty() && frame_) frame_->activate(d->frames().front());
      return d;
    }
  }
  // The fallback is set first; after that the earliest registered template that matches wins.
  DocumentTemplate* chosen = templates_.front().get();
  for (const auto& t : templates_) {
    if (t->matches(full)) {
      chosen = t.get();
      break;
    }
  }
  return chosen->openDocumentFile(full);
}

Application::CommandLine Application::processCommandLine(const QStringList& arguments, int minimumLength) {
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.startsWith('-')) continue;
    // The first argument that is no switch decides the outcome, and later ones are not tried. With
    // minimumLength 2, "prog -x a b.txt" gives NoFile because of "a".
    if (a.size() < minimumLength) return CommandLine::NoFile;
    return openDocumentFile(a) ? CommandLine::Opened : CommandLine::Failed;
  }
  return CommandLine::NoFile;
}

// For "Opens a file\nOpen" this gives "Opens a file" and toolTipText gives "Open". A string
// without a line break has an empty tool tip.
QString Application::flyByText(int id) const { return string(id).section('\n', 0, 0); }
QString Application::toolTipText(int id) const { return string(id).section('\n', 1, 1); }

// Works in two passes, so a refusal at any document leaves them all open. Each pass walks a copy
// made by documents(), not the templates' own lists, which closing may change.
bool Application::closeAllDocuments() {
  for (Document* d : documents()) {
    if (!d->saveModified()) return false;
  }
  for (Document* d : documents()) d->onCloseDocument();
  return true;
}

void Application::onFileNew() {
  if (templates_.empty()) return;
  // Goes straight to the template, since openDocumentFile turns an empty path away; here the empty
  // path asks for a new document.
  templates_.front()->openDocumentFile(QString());
}

void Application::setOpenFileDialog(const QString& title, const QString& filter) {
  openTitle_ = title;
  openFilter_ = filter;
}

void Application::onFileOpen() {
  FileDialogRequest r;
  r.title = openTitle_;
  r.filter = openFilter_;
  // Joins the templates' filters in registration order and ends with the "All Files" entry, whose
  // "||" closes the whole filter.
  if (r.filter.isEmpty()) {
    for (const auto& t : templates_) r.filter += t->fileFilter();
    r.filter += QStringLiteral("All Files (*.*)|*.*||");
  }
  r.overwritePrompt = false;
  const std::optional<QString> path = PromptService::instance().openFile(r, frame_);
  if (path) openDocumentFile(*path);
}

void Application::onFilePrintSetup() {
  PrinterSelection::instance().refresh();
  PrinterSelection::instance().pageSetupDialog(frame_);
}

void Application::onAppExit() {
  if (frame_) frame_->close();
}

void Application::onOpenRecentFile(int index) {
  if (!recent_ || index < 0 || index >= recent_->count()) return;
  // Kept as a copy because opening the file may reorder the list, after which the index could mean
  // another entry.
  const QString path = recent_->entry(index);
  if (openDocumentFile(path)) return;
  // An open that chose to show no document keeps its entry; a file that is gone does not.
  if (!QFileInfo(path).isReadable()) recent_->remove(path);
}

}  // namespace platform
