/*
 * Puts prompts to a person through Qt dialogs or, in the answering modes, settles them without
 * opening one. Prompts pass through take(), which writes the history and, in test mode, compares
 * the front of the answer queue with the prompt; what does not fit becomes a recorded failure and
 * the prompt comes out as cancelled. Print mode writes a line to stderr instead and cancels too.
 * Queue, history, failures and handler share one mutex, released before a dialog or the failure
 * handler runs. ScopedTestPrompts switches test mode on for its lifetime and reports answers left
 * over.
 */
#include "platform/gui/promptservice.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

#include "platform/gui/beep.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/ownmessagebox.h"
#include "platform/gui/print/printer.h"

namespace platform {
namespace {

const char* kindName(PromptKind k) {
  switch (k) {
    case PromptKind::Message: return "message box";
    case PromptKind::File: return "file dialog";
    case PromptKind::Folder: return "folder chooser";
    case PromptKind::Colour: return "colour dialog";
    case PromptKind::Font: return "font dialog";
    case PromptKind::Dialog: return "dialog";
    case PromptKind::Print: return "print dialog";
    case PromptKind::PageSetup: return "print set-up";
    case PromptKind::Menu: return "pop-up menu";
  }
  return "prompt";
}

// Windows-style line breaks in the programs' texts.
QString plain(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  return t;
}

// The result when no usable answer came: the button that declines, such as kIdNo for YesNo. A box
// with only OK has nothing to decline with, so it gives kIdOk.
int cancelAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return kIdOk;
    case MessageButtons::OkCancel: return kIdCancel;
    case MessageButtons::YesNo: return kIdNo;
    case MessageButtons::YesNoCancel: return kIdCancel;
  }
  return kIdCancel;
}

// Holds a queued answer to the buttons the box would really show, so that kIdCancel is not
// accepted for a YesNo box.
bool buttonFits(int id, MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return id == kIdOk;
    case MessageButtons::OkCancel: return id == kIdOk || id == kIdCancel;
    case MessageButtons::YesNo: return id == kIdYes || id == kIdNo;
    case MessageButtons::YesNoCancel: return id == kIdYes || id == kIdNo || id == kIdCancel;
  }
  return false;
}

}  // namespace

namespace {

PromptAnswer answerOf(PromptKind kind) {
  PromptAnswer a;
  a.kind = kind;
  return a;
}

// An absent path means the dialog was cancelled, which keeps it apart from a path that is merely
// empty.
PromptAnswer pathAnswer(PromptKind kind, std::optional<QString> path) {
  PromptAnswer a = answerOf(kind);
  a.path = std::move(path);
  return a;
}

}  // namespace

// `expect` is a fragment the prompt's text must contain, compared by take(); when it is empty the
// text is not checked.
PromptAnswer PromptAnswer::messageButton(int id, QString expect) {
  PromptAnswer a = answerOf(PromptKind::Message);
  a.button = id;
  a.expectText = std::move(expect);
  return a;
}
PromptAnswer PromptAnswer::file(QString path) { return pathAnswer(PromptKind::File, std::move(path)); }
PromptAnswer PromptAnswer::fileCancelled() { return pathAnswer(PromptKind::File, std::nullopt); }
PromptAnswer PromptAnswer::folder(QString path) { return pathAnswer(PromptKind::Folder, std::move(path)); }
PromptAnswer PromptAnswer::folderCancelled() { return pathAnswer(PromptKind::Folder, std::nullopt); }
PromptAnswer PromptAnswer::colourChosen(QColor c) {
  PromptAnswer a = answerOf(PromptKind::Colour);
  a.colour = c;
  return a;
}
PromptAnswer PromptAnswer::fontChosen(QFont f) {
  PromptAnswer a = answerOf(PromptKind::Font);
  a.font = f;
  return a;
}
PromptAnswer PromptAnswer::dialogButton(int id, std::function<void(Window&)> beforePress) {
  PromptAnswer a = answerOf(PromptKind::Dialog);
  a.button = id;
  a.beforePress = std::move(beforePress);
  return a;
}

PromptAnswer PromptAnswer::printAccepted(std::function<void(PrinterSettings&)> edit) {
  PromptAnswer a = answerOf(PromptKind::Print);
  a.accepted = true;
  a.editPrinter = std::move(edit);
  return a;
}
PromptAnswer PromptAnswer::printCancelled() { return answerOf(PromptKind::Print); }
PromptAnswer PromptAnswer::pageSetupAccepted(std::function<void(PrinterSettings&)> edit) {
  PromptAnswer a = answerOf(PromptKind::PageSetup);
  a.accepted = true;
  a.editPrinter = std::move(edit);
  return a;
}
PromptAnswer PromptAnswer::pageSetupCancelled() { return answerOf(PromptKind::PageSetup); }
PromptAnswer PromptAnswer::menuChoice(int id) {
  PromptAnswer a = answerOf(PromptKind::Menu);
  a.button = id;
  return a;
}

// The mode is read from the environment once, when the instance is first made, so a later change
// of the variable has no effect. Case is ignored; an unset variable or another word leaves both
// modes off and real dialogs open. Test mode can still be switched afterwards, print mode cannot.
PromptService::PromptService() {
  if (const char* mode = std::getenv("PLATFORM_PROMPTS")) {
    const QString m = QString(mode).toLower();
    testMode_ = m == "test";
    printMode_ = m == "print";
  }
}

PromptService& PromptService::instance() {
  static PromptService s;
  return s;
}

void PromptService::setTestMode(bool on) {
  std::lock_guard lock(mutex_);
  testMode_ = on;
}
bool PromptService::testMode() const {
  std::lock_guard lock(mutex_);
  return testMode_;
}
// True when no dialog may open. That includes print mode, where take() yields no answer and the
// callers fall back to their cancel results.
bool PromptService::answersInAdvance() const {
  std::lock_guard lock(mutex_);
  return testMode_ || printMode_;
}
void PromptService::queue(PromptAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}
size_t PromptService::pendingAnswers() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}
void PromptService::clearAnswers() {
  std::lock_guard lock(mutex_);
  answers_.clear();
}
// Returns a copy made under the lock, so the caller can walk through it while further prompts are
// recorded.
std::vector<PromptRecord> PromptService::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}
void PromptService::clearHistory() {
  std::lock_guard lock(mutex_);
  history_.clear();
}
std::vector<std::string> PromptService::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}
void PromptService::clearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}
void PromptService::setFailureHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  failureHandler_ = std::move(handler);
}

void PromptService::recordFailure(const std::string& text) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(mutex_);
    failures_.push_back(text);
    // Copied here and called after the lock is released, so a handler may call back into the
    // service, for instance to read failures(), without blocking on the mutex.
    handler = failureHandler_;
  }
  if (handler) {
    handler(text);
  } else {
    qCritical("%s", text.c_str());
  }
}

// In test mode: the next answer when it is of the prompt's kind; else a recorded failure.
std::optional<PromptAnswer> PromptService::take(PromptKind kind, const QString& text, const QString& caption) {
  std::optional<PromptAnswer> answer;
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the answer is checked, so a prompt that fails is in the history as well.
    history_.push_back({kind, text, caption});
    // Test mode wins when both modes are on: the queue is then used and nothing is written to
    // stderr.
    if (printMode_ && !testMode_) {
      fprintf(stderr, "prompt: %s \"%s\"%s\n", kindName(kind), qPrintable(plain(text)),
              caption.isEmpty() ? "" : qPrintable(" (" + caption + ")"));
      return std::nullopt;
    }
    // With no mode on, the call only writes history; the queue stays untouched and the empty
    // result does not mean a cancel.
    if (!testMode_) return std::nullopt;
    const std::string what = std::string(kindName(kind)) + " \"" + plain(text).toStdString() + "\"" +
                             (caption.isEmpty() ? "" : " (" + caption.toStdString() + ")");
    if (answers_.empty()) {
      failure = "unexpected " + what + ": no answer was queued";
    } else if (answers_.front().kind != kind) {
      // An answer of another kind stays at the front. With a file answer followed by a message
      // answer, an unexpected message box fails, and the file dialog that comes next still gets
      // its answer.
      failure = "unexpected " + what + ": the next queued answer is for a " + kindName(answers_.front().kind);
    } else if (!answers_.front().expectText.isEmpty() && !text.contains(answers_.front().expectText)) {
      failure = what + " does not contain \"" + answers_.front().expectText.toStdString() + "\"";
      // Here the kind was right and only the text differed, so the answer is used up and does not
      // hold back those behind it.
      answers_.pop_front();
    } else {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
  }
  // Done outside the block above because recordFailure takes the same mutex.
  if (!answer) recordFailure(failure);
  return answer;
}

int PromptService::messageBox(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons,
                              QWidget* parent) {
  if (answersInAdvance()) {
    auto a = take(PromptKind::Message, text, caption);
    // take() has already recorded the failure, or print mode is on, so nothing is reported here.
    if (!a) return cancelAnswer(buttons);
    // The answer has left the queue by now; one naming a button the box lacks is spent and counts
    // as a failure.
    if (!buttonFits(a->button, buttons)) {
      recordFailure("message box \"" + plain(text).toStdString() + "\" has no button " + std::to_string(a->button));
      return cancelAnswer(buttons);
    }
    return a->button;
  }
  take(PromptKind::Message, text, caption);  // history only
  QMessageBox box(parent);
  box.setText(plain(text));
  box.setWindowTitle(caption);
  switch (icon) {
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::None: break;
  }
  // Links Qt's buttons to the ids callers know. The first pair of each set also becomes the
  // default button, so the order in the lists below matters.
  struct Pair {
    QMessageBox::StandardButton qt;
    int id;
  };
  std::vector<Pair> pairs;
  switch (buttons) {
    case MessageButtons::Ok: pairs = {{QMessageBox::Ok, kIdOk}}; break;
    case MessageButtons::OkCancel: pairs = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}; break;
    case MessageButtons::YesNo: pairs = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}; break;
    case MessageButtons::YesNoCancel:
      pairs = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& p : pairs) set |= p.qt;
  box.setStandardButtons(set);
  box.setDefaultButton(pairs.front().qt);
  // Escape or closing the window counts as OK, the only button there is.
  if (buttons == MessageButtons::Ok) box.setEscapeButton(QMessageBox::Ok);
  const int r = box.exec();
  for (const auto& p : pairs) {
    if (r == p.qt) return p.id;
  }
  // Reached when the box ended without one of the listed buttons; a YesNo box then reads as kIdNo.
  return cancelAnswer(buttons);
}

// Kind 0 is shown as a warning and 1 as information, each with its beep; other values are silent
// and have no icon. The beep comes before the mode is looked at, so it sounds in the answering
// modes too.
void PromptService::ownMessageBox(const QString& text, const QString& caption, int kind, QWidget* parent) {
  if (kind == 0) beep(BeepKind::Warning);
  if (kind == 1) beep(BeepKind::Ok);
  if (answersInAdvance()) {
    const MessageIcon icon = kind == 0 ? MessageIcon::Warning : kind == 1 ? MessageIcon::Information : MessageIcon::None;
    // Goes through messageBox as a box with only OK, so a queued answer for it must carry kIdOk;
    // another id is recorded as a failure.
    messageBox(text, caption, icon, MessageButtons::Ok, parent);
    return;
  }
  take(PromptKind::Message, text, caption);  // history only
  OwnMessageBox box(text, caption, kind, parent);
  box.runModal();
}

// Turns label|patterns pairs into Qt's name filters. "Text (*.txt)|*.txt|All|*.*||" splits into
// six parts, loses the two empty ones at the end and gives "Text (*.txt)" and "All (*)".
QStringList qtFileFilters(const QString& pipeFilter) {
  QStringList parts = pipeFilter.split('|');
  while (!parts.isEmpty() && parts.back().isEmpty()) parts.pop_back();
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i].trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      // In Qt's matching "*.*" asks for a dot in the name, so files without an extension would be
      // hidden; "*" matches them as well.
      if (p == "*.*") p = "*";
    }
    // Qt reads the patterns from the last parentheses of the label; put in the real ones.
    const int open = label.lastIndexOf('(');
    // Cuts off the label's own closing parentheses so that the patterns do not appear twice. A
    // label that starts with its last parenthesis is kept whole, as cutting it would leave
    // nothing.
    if (open > 0 && label.endsWith(')')) label = label.left(open).trimmed();
    out << label + " (" + patterns.join(' ') + ")";
  }
  // An odd count means a last label without patterns; it is passed on as it stands.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out;
}

// "txt" and ".txt" mean the same here. "/a.b/report" becomes "/a.b/report.txt", while
// "/a.b/report.v2" stays as it is.
QString withDefaultExtension(const QString& path, const QString& ext) {
  QString e = ext;
  while (e.startsWith('.')) e.remove(0, 1);
  if (e.isEmpty() || path.isEmpty()) return path;
  const QFileInfo info(path);
  // Only the file name is searched, so a dot in a folder's name does not pass for an extension. A
  // name that starts with a dot counts as having one.
  if (info.fileName().contains('.')) return path;
  return path + "." + e;
}

namespace {

// A name to save gets the default extension when it has none; a file to open is taken as chosen
// unless only the name with the default extension exists.
QString chosenPath(bool save, const QString& path, const QString& ext) {
  const QString extended = withDefaultExtension(path, ext);
  if (save) return extended;
  // Opening "notes" with the extension "txt" gives "notes.txt" only when "notes" is missing and
  // "notes.txt" exists. If neither exists, the path comes back as chosen.
  if (!QFileInfo::exists(path) && QFileInfo::exists(extended)) return extended;
  return path;
}

}  // namespace

// In test mode the queued answer's value (none when it was cancelled or nothing fitted); else
// the prompt is written down and put to the person.
template <typename T>
std::optional<T> PromptService::ask(PromptKind kind, const QString& text, const QString& caption,
                                    std::optional<T> PromptAnswer::*value,
                                    const std::function<std::optional<T>()>& askPerson) {
  const bool test = answersInAdvance();
  // Called whatever the mode, since it writes the history. Outside the answering modes its result
  // is empty by design, which is why `test` and not the answer decides whether the person is
  // asked.
  const std::optional<PromptAnswer> answer = take(kind, text, caption);
  if (!test) return askPerson();
  if (!answer) return std::nullopt;
  // `value` points at the member that holds this kind's result; file and folder prompts both read
  // `path`. An answer queued as cancelled has it empty, which is returned as a cancel without a
  // failure.
  return (*answer).*value;
}

std::optional<QString> PromptService::fileDialog(bool save, const FileDialogRequest& r, QWidget* parent) {
  const std::optional<QString> path =
      ask<QString>(PromptKind::File, r.title, r.proposedName, &PromptAnswer::path, [&]() -> std::optional<QString> {
        QFileDialog dialog(parent, r.title);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = qtFileFilters(r.filter);
        if (!filters.isEmpty()) {
          dialog.setNameFilters(filters);
          // filterIndex counts from 1, so 1 picks entry 0. Values out of range go to the nearest
          // end: with three filters, 0 picks the first and 9 the last.
          dialog.selectNameFilter(filters.value(std::clamp(r.filterIndex - 1, 0, int(filters.size()) - 1)));
        }
        QString ext = r.defaultExtension;
        while (ext.startsWith('.')) ext.remove(0, 1);
        // Given to the dialog as well, so that its question about overwriting concerns the name
        // with the extension added.
        if (!ext.isEmpty() && save) dialog.setDefaultSuffix(ext);
        if (!r.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QFileInfo proposed(r.proposedName);
        if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
        if (!r.proposedName.isEmpty()) {
          // Set after r.folder, so the folder of an absolute proposed name wins over the requested
          // one.
          if (proposed.isAbsolute()) dialog.setDirectory(proposed.absolutePath());
          dialog.selectFile(proposed.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
      });
  if (!path) return std::nullopt;
  // Applied to queued answers as well as to chosen files, so a test that answers "/tmp/out" to a
  // save prompt with the extension "txt" gets "/tmp/out.txt".
  return chosenPath(save, *path, r.defaultExtension);
}

std::optional<QString> PromptService::openFile(const FileDialogRequest& request, QWidget* parent) {
  return fileDialog(false, request, parent);
}

std::optional<QString> PromptService::saveFile(const FileDialogRequest& request, QWidget* parent) {
  return fileDialog(true, request, parent);
}

std::optional<QString> PromptService::chooseFolder(const QString& title, const QString& start, QWidget* parent) {
  return ask<QString>(PromptKind::Folder, title, start, &PromptAnswer::path, [&]() -> std::optional<QString> {
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start);
    // Qt reports a cancelled folder choice as an empty string; it becomes an absent value, as with
    // the other prompts.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  });
}

std::optional<QColor> PromptService::chooseColour(const QColor& initial, QWidget* parent) {
  return ask<QColor>(PromptKind::Colour, QStringLiteral("Color"), initial.name(), &PromptAnswer::colour,
                     [&]() -> std::optional<QColor> {
                       const QColor c = QColorDialog::getColor(initial, parent);
                       // Cancelling yields an invalid colour, the only sign that nothing was
                       // chosen.
                       if (!c.isValid()) return std::nullopt;
                       return c;
                     });
}

std::optional<QFont> PromptService::chooseFont(const QFont& initial, QWidget* parent) {
  return ask<QFont>(PromptKind::Font, QStringLiteral("Font"), initial.family(), &PromptAnswer::font,
                    [&]() -> std::optional<QFont> {
                      bool ok = false;
                      const QFont f = QFontDialog::getFont(&ok, initial, parent);
                      // On cancel Qt hands back the initial font, so the flag, not the font, tells
                      // whether a choice was made.
                      if (!ok) return std::nullopt;
                      return f;
                    });
}

// An empty result has two meanings: no answering mode is on, or one is on and no answer fitted.
// answersInAdvance() tells them apart. An answer's expected text is compared with the caption, and
// the resource id goes into the history as text.
std::optional<PromptAnswer> PromptService::takeDialogAnswer(const QString& caption, int resourceId) {
  if (!answersInAdvance()) {
    std::lock_guard lock(mutex_);
    history_.push_back({PromptKind::Dialog, caption, QString::number(resourceId)});
    return std::nullopt;
  }
  return take(PromptKind::Dialog, caption, QString::number(resourceId));
}

// Returns true when the set-up was accepted; on false, `settings` is as the caller passed it.
bool PromptService::printSetup(PrinterSettings& settings, bool setupOnly, QWidget* parent) {
  const PromptKind kind = setupOnly ? PromptKind::PageSetup : PromptKind::Print;
  const QString title = setupOnly ? QStringLiteral("Print Setup") : QStringLiteral("Print");
  if (answersInAdvance()) {
    const std::optional<PromptAnswer> a = take(kind, title, settings.describe());
    // A queued cancel ends here without a failure; a missing or unfitting answer was already
    // recorded by take().
    if (!a || !a->accepted) return false;
    // The edit works directly on the caller's settings, so no QPrinter is involved when answers
    // are queued.
    if (a->editPrinter) a->editPrinter(settings);
    return true;
  }
  take(kind, title, settings.describe());  // history only
  QPrinter printer(QPrinter::HighResolution);
  applyToPrinter(settings, printer);
  bool accepted = false;
  if (setupOnly) {
    QPageSetupDialog dialog(&printer, parent);
    accepted = dialog.exec() == QDialog::Accepted;
  } else {
    QPrintDialog dialog(&printer, parent);
    // Lets the person send the output to a file; PDF output is looked for again below when the
    // resolution is settled.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return false;
  const PrinterSettings chosen = settingsOfPrinter(printer);
  // The dialogs know nothing of a resolution chosen elsewhere; keep the one asked for.
  const int resolution = settings.resolution;
  // Overwrites the whole struct, so the resolution has to be saved before this line.
  settings = chosen;
  // Only PDF output gets the earlier resolution back; for a printer the value from
  // settingsOfPrinter stands.
  if (printer.outputFormat() == QPrinter::PdfFormat) settings.resolution = resolution;
  return true;
}

int PromptService::popupMenu(QMenu& menu, const QPoint& globalPos) {
  // A menu without a title is named in history and failures after its first item, if it has one.
  const QString title = menu.title().isEmpty() && !menu.actions().isEmpty() ? menu.actions().front()->text() : menu.title();
  if (answersInAdvance()) {
    const std::optional<PromptAnswer> a = take(PromptKind::Menu, title, QString());
    // 0 stands for a menu dismissed without a choice, so it cannot also be the id of an item to be
    // picked.
    if (!a || a->button == 0) return 0;
    // Only an item a person could click: present, not a separator or pop-up, and enabled.
    std::function<QAction*(QMenu&)> find = [&](QMenu& m) -> QAction* {
      // Searches depth first, going into submenus where they stand, and stops at the first item
      // whose data equals the id. Items without data read as 0, which cannot match because 0 was
      // dealt with above.
      for (QAction* act : m.actions()) {
        if (act->menu()) {
          if (QAction* inner = find(*act->menu())) return inner;
        } else if (!act->isSeparator() && act->data().toInt() == a->button) {
          return act;
        }
      }
      return nullptr;
    };
    QAction* chosen = find(menu);
    // Enabled is checked only on the item found: if two share an id and the first is disabled, the
    // second is not tried.
    if (!chosen || !chosen->isEnabled()) {
      recordFailure("pop-up menu \"" + title.toStdString() + "\" has no enabled item " + std::to_string(a->button));
      return 0;
    }
    // Runs what is connected to the action before the id is returned, as a click in the shown menu
    // would.
    chosen->trigger();
    return a->button;
  }
  take(PromptKind::Menu, title, QString());  // history only
  QAction* chosen = menu.exec(globalPos);
  return chosen ? chosen->data().toInt() : 0;
}

// Starts from an empty queue, history and failure list, so what is found in them later belongs to
// this scope. The mode in force before is remembered for the destructor.
ScopedTestPrompts::ScopedTestPrompts(std::function<void(const std::string&)> onFailure)
    : service_(PromptService::instance()), previousMode_(service_.testMode()), onFailure_(std::move(onFailure)) {
  service_.clearAnswers();
  service_.clearHistory();
  service_.clearFailures();
  service_.setFailureHandler(onFailure_);
  service_.setTestMode(true);
}

ScopedTestPrompts::~ScopedTestPrompts() {
  // Checked while the handler is still installed, so leftover answers reach it like other
  // failures. Two unused answers give one failure that names the number 2.
  if (const size_t left = service_.pendingAnswers(); left > 0) {
    service_.recordFailure(std::to_string(left) + " queued prompt answer(s) were never used");
  }
  service_.clearAnswers();
  // Removes the handler without bringing back an earlier one; later failures go to qCritical.
  // History and failures are not cleared and can still be read after the scope ends.
  service_.setFailureHandler({});
  service_.setTestMode(previousMode_);
}

}  // namespace platform
