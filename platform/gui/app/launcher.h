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
// For tests, a substitute program (PLATFORM_LAUNCH_SUBSTITUTE in the environment, or
// `setSubstitute`) runs in place of every program with the same arguments; the environment
// variables PLATFORM_LAUNCH_PROGRAM and PLATFORM_LAUNCH_KIND tell it what it stands for.
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>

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

  // Opens `target` with the kind's program (one argument).
  Status open(ProgramKind kind, const QString& target);
  // Starts `program` (absolute, or a command in PATH) with `arguments` as they stand, counted as
  // the kind's last program.
  Status start(ProgramKind kind, const QString& program, const QStringList& arguments);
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
