#pragma once
// Starting other programs: Google Earth with a KML file, the browser with an HTML report or a web
// address, the text editor with a text export. Each kind uses its configured program (a path the
// program keeps in its settings, or a command found in PATH) and otherwise `xdg-open`, which
// hands the file to the desktop's choice.
//
// Programs get argument lists, never a shell command line: a path with blanks, quotes, ";" or
// "$(...)" arrives as one argument, as it stands. Only an absolute path of an existing file or a
// web address (http, https) is opened, so nothing can pass for an option. A program that cannot
// be found or started is an error, not a success.
//
// A program that starts and then gives up on the file (xdg-open finding no way to open it, a
// program refusing it) is no failure of the start: a caller that wants to hear of it passes a
// handler, which is called on the user-interface thread when the program ends with a failure
// within kHandOffWindowMs of its start, with the status and the last line it wrote on its standard
// error. Such a program runs detached all the same (its own session, outliving this one), under a
// small watcher process that reports its end and reads what it writes on its standard error.
//
// For tests, a substitute program (PLATFORM_LAUNCH_SUBSTITUTE in the environment, or
// `setSubstitute`) runs in place of every program with the same arguments; the environment
// variables PLATFORM_LAUNCH_PROGRAM and PLATFORM_LAUNCH_KIND tell it what it stands for.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/result.h"

namespace platform {

enum class ProgramKind { GoogleEarth, Browser, TextEditor };

class Launcher {
 public:
  static Launcher& instance();

  // The program of a kind: an absolute path, or a command name looked up in PATH; empty for
  // xdg-open.
  void setProgram(ProgramKind kind, const QString& program);
  QString program(ProgramKind kind) const;
  void setSubstitute(const QString& program);
  QString substitute() const;

  // What a watched program said when it gave up soon after its start.
  using HandOffFailure = std::function<void(const std::string& why)>;
  static constexpr int kHandOffWindowMs = 30000;

  // Opens `target` with the kind's program (one argument).
  Status open(ProgramKind kind, const QString& target, HandOffFailure onFailure = {});
  // Starts `program` (absolute, or a command in PATH) with `arguments` as they stand, counted as
  // the kind's last program.
  Status start(ProgramKind kind, const QString& program, const QStringList& arguments,
               HandOffFailure onFailure = {});
  // Whether the kind's last program still runs.
  bool isRunning(ProgramKind kind) const;
  qint64 lastProcessId(ProgramKind kind) const;

  // True for an absolute path of an existing file or an http or https address.
  static bool isOpenableTarget(const QString& target, QString* why = nullptr);
  static const char* kindName(ProgramKind kind);

 private:
  Launcher();
  mutable std::mutex mutex_;
  std::map<ProgramKind, QString> programs_;
  std::map<ProgramKind, qint64> lastPid_;
  QString substitute_;
};

}  // namespace platform
