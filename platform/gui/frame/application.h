#pragma once
// The application object of a document program: one per process, last in the command chain.
// It holds the program's name and profile key, the recent-file list, the document templates, the
// main frame and a string table (texts by number, such as the fly-by help and tool tip of a
// command, written "help\ntip").
//
// Every way of opening a file arrives at `openDocumentFile`, which a program may override: File
// Open, the recent files, dropped files and the command line. The default activates the document
// when the file is already open and otherwise opens it with the template whose filter names its
// extension (the first template when none does).
//
// Standard commands it serves: new, open, print set-up, exit and the recent files. A recent entry
// whose file can no longer be read is taken off the list when opening it fails.
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/core/settings.h"
#include "platform/gui/app/recentfiles.h"
#include "platform/gui/frame/commands.h"

namespace platform {

class Document;
class DocumentTemplate;
class MainFrame;

class Application : public CommandTarget {
 public:
  explicit Application(QString programName);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object (null before it is made and after it is gone).
  static Application* instance();
  QString programName() const { return program_; }

  // The profile lives under "Software\<maker>\<program>".
  void setRegistryKey(const QString& maker);
  QString registryKey() const { return maker_; }
  Settings profile(const QString& section) const;
  // The recent-file list with `count` entries, read from the profile.
  void loadStdProfileSettings(int count = 4);
  Status saveStdProfileSettings() const;
  RecentFileList* recentFiles() const { return recent_.get(); }
  virtual void addToRecentFileList(const QString& path);

  DocumentTemplate& addDocumentTemplate(std::unique_ptr<DocumentTemplate> t);
  const std::vector<std::unique_ptr<DocumentTemplate>>& documentTemplates() const { return templates_; }
  std::vector<Document*> documents() const;

  void setMainFrame(MainFrame* frame);
  MainFrame* mainFrame() const;

  virtual Document* openDocumentFile(const QString& path);

  enum class CommandLine { NoFile, Opened, Failed };
  // The first argument after the program's name that is no switch ("-x") names a file; a name
  // shorter than `minimumLength` characters opens nothing.
  CommandLine processCommandLine(const QStringList& arguments, int minimumLength = 1);

  void setString(int id, const QString& text) { strings_.insert(id, text); }
  QString string(int id) const { return strings_.value(id); }
  // The two halves of a command's string: the fly-by help and the tool tip.
  QString flyByText(int id) const;
  QString toolTipText(int id) const;

  // Asks every modified document, then closes them all; false when one is to stay open.
  bool closeAllDocuments();

  virtual void onFileNew();
  virtual void onFileOpen();
  virtual void onFilePrintSetup();
  virtual void onAppExit();
  virtual void onOpenRecentFile(int index);
  // File Open's dialog title and filter (the templates' filters when empty).
  void setOpenFileDialog(const QString& title, const QString& filter);

 private:
  QString program_;
  QString maker_;
  std::unique_ptr<RecentFileList> recent_;
  std::vector<std::unique_ptr<DocumentTemplate>> templates_;
  MainFrame* frame_ = nullptr;
  QHash<int, QString> strings_;
  QString openTitle_ = QStringLiteral("Open");
  QString openFilter_;
};

}  // namespace platform
