#pragma once
// Every question the programs put to the user goes through here: message boxes, the program's
// own message box, file, folder, colour and font choosers, modal dialogs, the print dialog and
// print set-up, and pop-up menus. A test answers them in advance from a queue; in test mode an
// unexpected prompt is recorded as a failure with its text and gets the cancel (or no) answer
// instead of waiting for a person. With PLATFORM_PROMPTS=print in the environment (a program run
// by a test in a process of its own) every prompt is written to standard error and gets the
// cancel answer (OK for a box with only OK), without a failure.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/print/printersettings.h"

class QMenu;
class QPoint;
class QWidget;

namespace platform {

class Window;

enum class MessageIcon { None, Warning, Information, Question, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class PromptKind { Message, File, Folder, Colour, Font, Dialog, Print, PageSetup, Menu };

// A file open or save dialog. The filter is written "Label (*.a)|*.a|Label 2|*.b;*.c||".
struct FileDialogRequest {
  QString title;
  QString filter;
  int filterIndex = 1;        // 1-based, as the filter pairs are counted
  QString defaultExtension;   // appended (with a dot) when the chosen name has no extension
  QString proposedName;       // file name or path shown at start
  QString folder;             // start folder when the proposed name has none
  bool overwritePrompt = true;
};

// One prompt as it was put (for tests and for the failure text).
struct PromptRecord {
  PromptKind kind = PromptKind::Message;
  QString text;     // message text, dialog title or caption
  QString caption;  // message caption, proposed file name or resource number
};

struct PromptAnswer {
  PromptKind kind = PromptKind::Message;
  int button = 0;                         // Message: kIdOk, kIdCancel, kIdYes, kIdNo; Dialog: the button to press
  std::optional<QString> path;            // File and Folder: none means cancelled
  std::optional<QColor> colour;           // Colour: none means cancelled
  std::optional<QFont> font;              // Font: none means cancelled
  std::function<void(Window&)> beforePress;  // Dialog: fills in controls before the button is pressed
  QString expectText;                      // when set, the prompt's text must contain it
  bool accepted = false;                   // Print, PageSetup: OK rather than Cancel
  std::function<void(PrinterSettings&)> editPrinter;  // Print, PageSetup: what the person changes

  static PromptAnswer messageButton(int id, QString expect = {});
  static PromptAnswer file(QString path);
  static PromptAnswer fileCancelled();
  static PromptAnswer folder(QString path);
  static PromptAnswer folderCancelled();
  static PromptAnswer colourChosen(QColor c);
  static PromptAnswer fontChosen(QFont f);
  static PromptAnswer dialogButton(int id, std::function<void(Window&)> beforePress = {});
  static PromptAnswer printAccepted(std::function<void(PrinterSettings&)> edit = {});
  static PromptAnswer printCancelled();
  static PromptAnswer pageSetupAccepted(std::function<void(PrinterSettings&)> edit = {});
  static PromptAnswer pageSetupCancelled();
  // A pop-up menu: the command id chosen (0: dismissed without a choice).
  static PromptAnswer menuChoice(int id);
};

class PromptService {
 public:
  static PromptService& instance();

  // Test mode: prompts take queued answers and never wait on a person. On at start when the
  // environment has PLATFORM_PROMPTS=test.
  void setTestMode(bool on);
  bool testMode() const;
  // True in test mode and in print mode: no prompt waits for a person.
  bool answersInAdvance() const;
  void queue(PromptAnswer answer);
  size_t pendingAnswers() const;
  void clearAnswers();
  std::vector<PromptRecord> history() const;
  void clearHistory();
  std::vector<std::string> failures() const;
  void clearFailures();
  // Called with the text of each failure (a test fixture turns it into a test failure).
  void setFailureHandler(std::function<void(const std::string&)> handler);

  // Returns kIdOk, kIdCancel, kIdYes or kIdNo.
  int messageBox(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons,
                 QWidget* parent = nullptr);
  // The program's own box: OK only; kind 0 warning (warning beep and icon), 1 information
  // (plain beep and icon), any other kind neither.
  void ownMessageBox(const QString& text, const QString& caption, int kind, QWidget* parent = nullptr);

  std::optional<QString> openFile(const FileDialogRequest& request, QWidget* parent = nullptr);
  std::optional<QString> saveFile(const FileDialogRequest& request, QWidget* parent = nullptr);
  std::optional<QString> chooseFolder(const QString& title, const QString& start, QWidget* parent = nullptr);
  std::optional<QColor> chooseColour(const QColor& initial, QWidget* parent = nullptr);
  std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent = nullptr);

  // The print dialog (or, with `setupOnly`, the print set-up) on `settings`, which an accepted
  // prompt changes. True when accepted.
  bool printSetup(PrinterSettings& settings, bool setupOnly, QWidget* parent = nullptr);
  // Shows a pop-up menu whose actions carry command ids (QAction::data) and returns the id chosen,
  // 0 when none; the chosen action is triggered, as a click would. A queued choice of a missing or
  // greyed item is a failure and chooses nothing.
  int popupMenu(QMenu& menu, const QPoint& globalPos);

  // For modal windows: in test mode, the queued answer for a dialog (or none, after recording
  // the failure). Outside test mode, none.
  std::optional<PromptAnswer> takeDialogAnswer(const QString& caption, int resourceId);
  void recordFailure(const std::string& text);

 private:
  PromptService();
  std::optional<PromptAnswer> take(PromptKind kind, const QString& text, const QString& caption);
  std::optional<QString> fileDialog(bool save, const FileDialogRequest& request, QWidget* parent);
  template <typename T>
  std::optional<T> ask(PromptKind kind, const QString& text, const QString& caption,
                       std::optional<T> PromptAnswer::*value, const std::function<std::optional<T>()>& askPerson);

  mutable std::mutex mutex_;
  bool testMode_ = false;
  bool printMode_ = false;  // PLATFORM_PROMPTS=print
  std::deque<PromptAnswer> answers_;
  std::vector<PromptRecord> history_;
  std::vector<std::string> failures_;
  std::function<void(const std::string&)> failureHandler_;
};

// Turns "Label (*.a)|*.a|All (*.*)|*.*||" into Qt's "Label (*.a);;All (*)".
QStringList qtFileFilters(const QString& pipeFilter);
// Appends ".ext" when `path`'s file name has no extension and `ext` is not empty.
QString withDefaultExtension(const QString& path, const QString& ext);

// Test mode for a scope: failures go to `onFailure`; answers left unused at the end are failures.
class ScopedTestPrompts {
 public:
  explicit ScopedTestPrompts(std::function<void(const std::string&)> onFailure);
  ~ScopedTestPrompts();
  ScopedTestPrompts(const ScopedTestPrompts&) = delete;
  ScopedTestPrompts& operator=(const ScopedTestPrompts&) = delete;

 private:
  PromptService& service_;
  bool previousMode_;
  std::function<void(const std::string&)> onFailure_;
};

}  // namespace platform
