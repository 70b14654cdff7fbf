#pragma once
// A print queue of its own for tests that print the way a user does: a private CUPS scheduler
// (cupsd from the set-up's `cups` package) with its configuration, socket, spool, logs and output
// under one folder of the test's own, and one PDF queue ("QuorixTestPDF", the generic PDF printer
// of cups-filters) that writes every finished job to a file in that folder. (A scheduler started by
// root runs its filters as "lp": where lp cannot walk into that folder, or the socket's path would
// be too long, the scheduler's own files go to a private temporary folder it can reach, removed
// when the scheduler stops; the output stays in the test's folder.) The queue is the
// scheduler's default, so a program's ordinary printer selection (Qt's system printers, the
// default printer) finds it; nothing of the machine's own printing is used or changed.
//
// `start` points this process's CUPS client (CUPS_SERVER, CUPS_SERVERROOT) at the private
// scheduler, so call it before the program under test first asks for printers. It returns why
// the queue could not be started (no CUPS installed, a scheduler that does not come up); a test
// skips with that text. The scheduler is stopped when the object goes.
#include <filesystem>
#include <string>

namespace testsupport {

class PrivatePrintQueue {
 public:
  // Everything lives under `folder` (made empty first).
  explicit PrivatePrintQueue(std::filesystem::path folder);
  ~PrivatePrintQueue();
  PrivatePrintQueue(const PrivatePrintQueue&) = delete;
  PrivatePrintQueue& operator=(const PrivatePrintQueue&) = delete;

  // Empty when the scheduler runs with the queue made default; otherwise what went wrong.
  std::string start();
  bool running() const { return pid_ > 0; }

  static const char* queueName() { return "QuorixTestPDF"; }

  // Waits until the queue has no job left and the finished PDF is there, then moves it to `to`
  // (so that the next job writes a new one). False, with the reason in `why`, when nothing came
  // within `seconds`.
  bool takeOutput(const std::filesystem::path& to, int seconds, std::string* why);
  // Jobs finished since the scheduler started.
  int completedJobs() const;
  // Makes the queue refuse new jobs (cupsreject) or take them again (cupsaccept).
  bool setAccepting(bool accepting, std::string* why = nullptr);

  // The scheduler's error log, for failure messages.
  std::string log() const;

 private:
  std::string client(const std::string& program, const std::string& arguments, int* status = nullptr) const;
  void stop();

  std::filesystem::path folder_;        // the output, and the scheduler's files where they can be
  std::filesystem::path schedulerDir_;  // configuration, socket, spool and logs
  std::filesystem::path socket_;
  std::string cupsd_;
  int pid_ = -1;
};

// The one private queue of a test program, started on the first call under the test's own cache
// folder; `whyNot` is empty when it runs, else the reason a test skips with.
PrivatePrintQueue& programPrintQueue(std::string* whyNot);

}  // namespace testsupport
