/*
 * Runs a CUPS scheduler of the test program's own, whose one queue prints into a PDF file. start
 * writes the configuration, points this process's CUPS variables at the new socket, spawns cupsd,
 * waits until it answers and adds the queue; the client commands find the scheduler through those
 * variables, so start has to succeed before the other methods are of use. takeOutput waits for the
 * queue to run empty and moves the PDF away, and stop ends the scheduler. start returns the reason
 * for a failure as text, empty when all went well.
 */
#include "tests/support/printqueue.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/testfiles.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The generic PDF printer's description, from cups-filters (installed with cups).
const char* const kPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// A socket's path must fit the socket address (108 bytes with its end).
constexpr std::size_t kMaxSocketPath = 100;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A scheduler started by root runs its filters as the unprivileged "lp", which must be able to
// walk down to the queue's description and spool files; true when it can reach `folder`.
bool filterUserReaches(const fs::path& folder) {
  if (::geteuid() != 0) return true;  // the filters run as this user
  const struct passwd* lp = ::getpwnam("lp");
  if (!lp) return false;
  // Each folder from this one up to the root must let lp pass. The path is made absolute first, so
  // that the walk upwards does end at the root.
  for (fs::path p = fs::absolute(folder); ; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    const bool passes = (st.st_mode & S_IXOTH) || (st.st_uid == lp->pw_uid && (st.st_mode & S_IXUSR)) ||
                        (st.st_gid == lp->pw_gid && (st.st_mode & S_IXGRP));
    if (!passes) return false;
    if (p == p.root_path()) return true;
  }
}

}  // namespace

PrivatePrintQueue::PrivatePrintQueue(fs::path folder) : folder_(std::move(folder)) {}

PrivatePrintQueue::~PrivatePrintQueue() { stop(); }

// arguments goes to the shell as it stands, so callers quote paths themselves. Error output is
// mixed into the returned text, which can then serve as a failure message; status becomes -1 for a
// missing program and may be null.
std::string PrivatePrintQueue::client(const std::string& program, const std::string& arguments, int* status) const {
  const std::string path = systemProgram(program);
  if (path.empty()) {
    if (status) *status = -1;
    return program + " is not installed";
  }
  std::string out;
  const int code = run(shellQuote(path) + " " + arguments + " 2>&1", &out);
  if (status) *status = code;
  return out;
}

std::string PrivatePrintQueue::start() {
  cupsd_ = systemProgram("cupsd");
  if (cupsd_.empty()) return "cupsd is not installed (the set-up installs the cups package)";
  if (systemProgram("lpadmin").empty()) return "lpadmin is not installed (the set-up installs cups-client)";
  if (!fs::exists(kPdfPrinterPpd)) return std::string("the generic PDF printer is missing: ") + kPdfPrinterPpd;

  std::error_code ec;
  // Clears what an earlier run left, such as an old out/job.pdf that takeOutput would take for new
  // output.
  fs::remove_all(folder_, ec);
  fs::create_directories(folder_ / "out", ec);
  if (ec) return "cannot make " + folder_.string() + ": " + ec.message();
  // The scheduler's own files stay with the output, unless the filters could not reach them there
  // (a tree inside a private folder) or the socket's path would be too long: then they go to a
  // private folder of their own that the filters can walk into.
  schedulerDir_ = folder_;
  if (!filterUserReaches(folder_) || (folder_ / "cups.sock").string().size() > kMaxSocketPath) {
    std::string templ = (fs::temp_directory_path() / "cupsq-XXXXXX").string();
    // mkdtemp writes the final name into templ and creates the folder for its owner alone; mode
    // 0711 then lets others walk through it without listing it.
    if (!::mkdtemp(templ.data())) return "cannot make a folder for the scheduler";
    ::chmod(templ.c_str(), 0711);
    schedulerDir_ = templ;
  }
  for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"}) fs::create_directories(schedulerDir_ / sub, ec);
  if (ec) return "cannot make " + schedulerDir_.string() + ": " + ec.message();
  socket_ = schedulerDir_ / "cups.sock";

  const std::string root = schedulerDir_.string();
  writeText(schedulerDir_ / "etc/cupsd.conf",
            "Listen " + socket_.string() +
                "\n"
                "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // FileDevice lets the queue write its PDF into the output folder.
  writeText(schedulerDir_ / "etc/cups-files.conf", "ServerRoot " + root + "/etc\nRequestRoot " + root +
                                                 "/spool\nTempDir " + root + "/spool/tmp\nCacheDir " + root +
                                                 "/cache\nStateDir " + root + "/state\nAccessLog " + root +
                                                 "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " +
                                                 root + "/log/page_log\nPrintcap " + root +
                                                 "/state/printcap\nFileDevice Yes\nSystemGroup root\n");

  // The client side of this process and of every program it starts speaks to this scheduler
  // only, and reads no client settings or default printer of the machine's own.
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  ::setenv("CUPS_SERVERROOT", (schedulerDir_ / "etc").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");

  // -f keeps cupsd in the foreground and so our direct child, which waitpid and kill rely on. argv
  // points into the strings of args, so args must stay unchanged until the spawn.
  std::vector<std::string> args = {cupsd_, "-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = root + "/log/cupsd.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Error output joins the file just opened as 1, so this has to follow the open.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, cupsd_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    stop();
    return "cupsd did not start: " + std::string(std::strerror(spawned));
  }
  pid_ = pid;

  // The scheduler answers once its socket listens; a generous wait for a loaded machine.
  bool up = false;
  // 600 rounds with 50 ms pauses are 30 s, plus the time lpstat takes.
  for (int i = 0; i < 600 && !up; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so the number may soon belong to another process; -1 keeps
      // stop from signalling it.
      pid_ = -1;
      // Read before stop, which may delete the folder the logs are in.
      const std::string why = "cupsd stopped at once: " + readText(out) + log();
      stop();
      return why;
    }
    if (fs::exists(socket_)) {
      int code = -1;
      const std::string said = client("lpstat", "-r", &code);
      // Text and exit code must both agree; "is not running" does not contain "is running".
      up = code == 0 && said.find("is running") != std::string::npos;
    }
    if (!up) sleepMs(50);
  }
  if (!up) {
    const std::string why = "cupsd did not answer on " + socket_.string() + ": " + log();
    stop();
    return why;
  }

  int code = -1;
  const std::string target = "file://" + (folder_ / "out/job.pdf").string();
  // -E after -p enables the queue and makes it accept jobs.
  std::string said = client("lpadmin", std::string("-p ") + queueName() + " -E -v " + shellQuote(target) + " -P " +
                                          shellQuote(kPdfPrinterPpd),
                            &code);
  if (code != 0) {
    stop();
    return "lpadmin could not add the PDF queue: " + said;
  }
  said = client("lpadmin", std::string("-d ") + queueName(), &code);
  if (code != 0) {
    stop();
    return "lpadmin could not make the PDF queue the default: " + said;
  }
  return {};
}

// Asks with SIGTERM, waits up to 200 times 50 ms, 10 s, and then kills. A second call finds
// nothing left to do, which lets the failure paths of start and the destructor both call it.
void PrivatePrintQueue::stop() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  for (int i = 0; i < 200 && pid_ > 0; ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    sleepMs(50);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Only the separate folder made by start is removed; the output folder stays, with the logs if
  // they are kept there.
  if (!schedulerDir_.empty() && schedulerDir_ != folder_) {
    std::error_code ec;
    fs::remove_all(schedulerDir_, ec);
    schedulerDir_.clear();
  }
}

// lpstat prints a line for each job, so the line ends are counted; -1 means lpstat itself failed.
int PrivatePrintQueue::completedJobs() const {
  int code = -1;
  const std::string said = client("lpstat", std::string("-W completed -o ") + queueName(), &code);
  if (code != 0) return -1;
  int lines = 0;
  for (char c : said) lines += c == '\n';
  return lines;
}

bool PrivatePrintQueue::takeOutput(const fs::path& to, int seconds, std::string* why) {
  const fs::path out = folder_ / "out/job.pdf";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int code = -1;
    const std::string pending = client("lpstat", std::string("-o ") + queueName(), &code);
    std::error_code ec;
    // The file can exist while a job is still being written, so the queue must be empty too.
    if (code == 0 && pending.empty() && fs::exists(out) && fs::file_size(out, ec) > 0 && !ec) {
      // A rename cannot cross file systems; that case ends here with the reason in why.
      fs::rename(out, to, ec);
      if (!ec) return true;
      if (why) *why = "cannot move the queue's output: " + ec.message();
      return false;
    }
    sleepMs(100);
  }
  if (why) {
    *why = "the queue wrote no PDF within " + std::to_string(seconds) + " s; jobs: " +
           client("lpstat", std::string("-W all -o ") + queueName()) + "; log: " + log();
  }
  return false;
}

bool PrivatePrintQueue::setAccepting(bool accepting, std::string* why) {
  int code = -1;
  const std::string said = client(accepting ? "cupsaccept" : "cupsreject", queueName(), &code);
  if (code != 0 && why) *why = said;
  return code == 0;
}

std::string PrivatePrintQueue::log() const { return readText(schedulerDir_ / "log/error_log"); }

PrivatePrintQueue& programPrintQueue(std::string* whyNot) {
  static const fs::path folder = [] {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    return (cache && *cache ? fs::path(cache) : fs::temp_directory_path()) / "printqueue";
  }();
  static PrivatePrintQueue queue(folder);
  // Runs once in the process: later calls hand out the same queue and the same reason, even after
  // a failure. The queue's destructor stops the scheduler at program exit.
  static const std::string why = queue.start();
  if (whyNot) *whyNot = why;
  return queue;
}

}  // namespace testsupport
