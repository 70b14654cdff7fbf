#pragma once
// Starting a program detached, as QProcess::startDetached does (its own session, its standard
// input and output on /dev/null, outliving this process), but under a small watcher process that
// tells this process when the program has ended, with its status and the tail of what it wrote on
// its standard error.
//
//   this process ── fork ─▶ (exits at once) ── fork ─▶ watcher ── fork, exec ─▶ program
//
// The watcher reads the program's standard error, keeping the last kilobyte, and reports through a
// pipe: first the program's process id (or why exec failed), then, when the program ends, its wait
// status and that tail. It goes on reading the standard error until every holder has closed it,
// so a program (or a child it leaves behind) never writes into a closed pipe. Everything between
// the forks and the exec is async-signal-safe.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "platform/core/result.h"

namespace platform {

// Called on the user-interface thread when the program ended with a failure (a status other than
// 0, or a signal) within `windowMs` of its start; `why` names the program, the status and the last
// line of its standard error.
using WatchedFailure = std::function<void(const std::string& why)>;

// Starts `executable` with `arguments` (each one argument, as it stands) and `environment`;
// `name` is what `why` calls it. The program's process id, or why it could not be started.
Result<qint64> startWatched(const QString& executable, const QString& name, const QStringList& arguments,
                            const QProcessEnvironment& environment, WatchedFailure onFailure, int windowMs);

}  // namespace platform
