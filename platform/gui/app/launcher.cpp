/*
 * Checks what is to be opened, settles which executable runs for it, starts that detached and
 * remembers its process id by kind. open() vets the target and picks the kind's program, then
 * hands over to start(), which callers may also use directly with arguments that nobody has
 * vetted. The id that start() stores is what isRunning() later tests against the system. One mutex
 * guards the programs, the ids and the substitute; it is held just for the map and string
 * accesses, so a slow start doesn't block other callers.
 */
#include "platform/gui/app/launcher.h"
#include "platform/gui/app/watchedstart.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

// A zombie or a missing /proc entry counts as ended.
bool processRuns(qint64 pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and merely tests the id. EPERM means that the process exists but may
  // not be signalled, so it goes on to the state test.
  if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;  // no /proc: the signal test must do
  const QByteArray line = stat.readAll();
  // The command name stands in parentheses and may itself hold blanks or ")", so the search runs
  // from the end. In "12 (a) b) S 1" the last ")" is followed by a blank and then the state, S,
  // two places on.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return true;
  const char state = line.at(close + 2);
  return state != 'Z' && state != 'X';
}

}  // namespace

Launcher& Launcher::instance() {
  static Launcher l;
  return l;
}

Launcher::Launcher() {
  // Read once, when instance() is first called; a later change of the variable has no effect. An
  // empty value counts as unset.
  if (const char* s = std::getenv("PLATFORM_LAUNCH_SUBSTITUTE"); s && *s) substitute_ = QString::fromLocal8Bit(s);
}

const char* Launcher::kindName(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::GoogleEarth: return "google-earth";
    case ProgramKind::Browser: return "browser";
    case ProgramKind::TextEditor: return "text-editor";
  }
  return "program";
}

void Launcher::setProgram(ProgramKind kind, const QString& program) {
  std::lock_guard lock(mutex_);
  // A value of blanks becomes empty, which open() takes as xdg-open.
  programs_[kind] = program.trimmed();
}

QString Launcher::program(ProgramKind kind) const {
  std::lock_guard lock(mutex_);
  auto it = programs_.find(kind);
  return it == programs_.end() ? QString() : it->second;
}

void Launcher::setSubstitute(const QString& program) {
  std::lock_guard lock(mutex_);
  substitute_ = program;
}

QString Launcher::substitute() const {
  std::lock_guard lock(mutex_);
  return substitute_;
}

bool Launcher::isOpenableTarget(const QString& target, QString* why) {
  const auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (target.isEmpty()) return fail(QStringLiteral("nothing was named to open"));
  if (target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return fail(QStringLiteral("\"%1\" is not a valid web address").arg(target));
    return true;
  }
  // Whatever lacks an http or https prefix is judged as a path, so "mailto:x" fails here as not
  // absolute.
  const QFileInfo info(target);
  if (!info.isAbsolute()) return fail(QStringLiteral("\"%1\" is not an absolute path").arg(target));
  if (!info.exists()) return fail(QStringLiteral("the file \"%1\" does not exist").arg(target));
  if (info.isDir()) return fail(QStringLiteral("\"%1\" is a folder").arg(target));
  return true;
}

Status Launcher::open(ProgramKind kind, const QString& target, HandOffFailure onFailure) {
  QString why;
  if (!isOpenableTarget(target, &why)) return Status::failure("Cannot open " + why.toStdString() + ".");
  QString prog = program(kind);
  if (prog.isEmpty()) prog = QStringLiteral("xdg-open");
  return start(kind, prog, {target}, std::move(onFailure));
}

Status Launcher::start(ProgramKind kind, const QString& program, const QStringList& arguments,
                       HandOffFailure onFailure) {
  // One copy serves the whole start, so a setSubstitute() on another thread can't change the
  // choice halfway.
  const QString sub = substitute();
  QString executable;
  if (!sub.isEmpty()) {
    executable = sub;  // stands for the program, which need not exist here
  } else if (QFileInfo(program).isAbsolute()) {
    const QFileInfo info(program);
    if (!info.exists()) return Status::failure("The program \"" + program.toStdString() + "\" does not exist.");
    if (!info.isExecutable() || info.isDir())
      return Status::failure("The program \"" + program.toStdString() + "\" cannot be run.");
    executable = program;
  } else {
    executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
      const std::string hint = program == QLatin1String("xdg-open") ? " (it comes with xdg-utils)" : "";
      return Status::failure("The program \"" + program.toStdString() + "\" was not found" + hint + ".");
    }
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!sub.isEmpty()) {
    env.insert(QStringLiteral("PLATFORM_LAUNCH_PROGRAM"), program);
    env.insert(QStringLiteral("PLATFORM_LAUNCH_KIND"), QString::fromLatin1(kindName(kind)));
  }
  qint64 pid = 0;
  if (onFailure) {
    auto started = startWatched(executable, program, arguments, env, std::move(onFailure), kHandOffWindowMs);
    if (!started) return started.status();
    pid = *started;
  } else {
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Without a substitute no environment is set, and the child inherits this process's own.
    if (!sub.isEmpty()) process.setProcessEnvironment(env);
    if (!process.startDetached(&pid)) {
      return Status::failure("The program \"" + program.toStdString() + "\" could not be started: " +
                             process.errorString().toStdString());
    }
  }
  // Locked only now: substitute() above takes the same mutex, which isn't recursive, so locking
  // earlier would deadlock. A failed start returns before this and leaves the previous id in
  // place.
  std::lock_guard lock(mutex_);
  lastPid_[kind] = pid;
  return {};
}

// A kind never started has id 0, which processRuns() reports as not running.
bool Launcher::isRunning(ProgramKind kind) const { return processRuns(lastProcessId(kind)); }

qint64 Launcher::lastProcessId(ProgramKind kind) const {
  std::lock_guard lock(mutex_);
  auto it = lastPid_.find(kind);
  return it == lastPid_.end() ? 0 : it->second;
}

}  // namespace platform
