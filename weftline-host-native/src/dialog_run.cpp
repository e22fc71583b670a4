// Running a dialog program: posix_spawn with an argument vector, a pipe for its answer, and a
// worker that reads the answer and reaps the process.
#include "dialog_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "weftline_model/message.hpp"
#include "weftline_presets/fd.hpp"

extern char** environ;

namespace weftline_host_native::detail {
namespace {

using weftline_model::fill;

// A dialog answers with one path; anything longer than this is not an answer worth keeping.
constexpr std::size_t MAX_ANSWER_BYTES = 64 * 1024;
// zenity and kdialog both exit with 1 when the user cancels.
constexpr int CANCEL_STATUS = 1;

std::string system_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// What a dialog's exit status (none when a host that ignores SIGCHLD let the system reap it) and
// output mean.
DialogOutcome outcome_of(std::optional<int> exit, std::string answer) {
  // The path and one line end; a path may itself hold spaces, so nothing else is trimmed.
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  if (!exit) return answer.empty() ? DialogOutcome{Cancelled{}} : Picked{std::move(answer)};
  const int status = *exit;
  if (WIFSIGNALED(status)) {
    return Broken{fill("the file dialog crashed ({})", ::strsignal(WTERMSIG(status)))};
  }
  if (!WIFEXITED(status)) return Broken{"the file dialog stopped unexpectedly"};
  if (WEXITSTATUS(status) == CANCEL_STATUS) return Cancelled{};
  if (WEXITSTATUS(status) != 0) {
    return Broken{fill("the file dialog failed (exit status {})", WEXITSTATUS(status))};
  }
  if (answer.empty()) return Broken{"the file dialog gave no file name"};
  return Picked{std::move(answer)};
}

// The argument vector as exec wants it: pointers into `args`, then a null.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::optional<std::string> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string_view dirs(path);
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // An empty entry would mean the current directory: never look for programs there.
    if (!dir.empty()) {
      std::string candidate = std::string(dir) + "/" + name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

DialogRun::DialogRun(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome_ = Broken{fill("couldn't start the file dialog: {}", system_text(errno))};
    done_ = true;
    return;
  }
  // Owned from here on: every way out of this constructor closes each end exactly once.
  weftline_presets::Fd output(fds[0]);
  weftline_presets::Fd input(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, input.get(), 1);
  // GTK and KDE chatter on standard error; the host's log is not the place for it.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that closing the editor ends the dialog with anything it started; and
  // the default signal handling, whatever the host blocks or ignores.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv = argv_of(args);
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // Only the child may hold the write end, or the answer would never reach its end of file.
  input.close();
  if (spawned != 0) {
    pid_ = -1;
    outcome_ = Broken{fill("couldn't start the file dialog: {}", system_text(spawned))};
    done_ = true;
    return;
  }
  reaped_ = false;
  try {
    worker_ = std::thread(
        [this, output = std::move(output)]() mutable { wait_for_answer(std::move(output)); });
  } catch (const std::system_error& e) {
    // No thread to read the answer or reap the child: end the dialog here rather than leave it
    // open with nobody listening.
    ::kill(-pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    outcome_ = Broken{fill("couldn't start the file dialog: {}", system_text(e.code().value()))};
    done_ = true;
  }
}

void DialogRun::wait_for_answer(weftline_presets::Fd output) {
  std::string answer;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(output.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (answer.size() < MAX_ANSWER_BYTES) answer.append(buf, static_cast<std::size_t>(n));
  }
  output.close();
  // Wait without reaping, so that the id stays this process's until the lock is held.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  int status = 0;
  pid_t reaped = -1;
  {
    std::lock_guard lock(reap_);
    while ((reaped = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  outcome_ =
      outcome_of(reaped == pid_ ? std::optional<int>(status) : std::nullopt, std::move(answer));
  done_.store(true, std::memory_order_release);
}

std::optional<DialogOutcome> DialogRun::poll() {
  if (!done_.load(std::memory_order_acquire)) return std::nullopt;
  return outcome_;
}

DialogRun::~DialogRun() {
  {
    std::lock_guard lock(reap_);
    if (!reaped_) ::kill(-pid_, SIGTERM);
  }
  if (worker_.joinable()) worker_.join();
}

}  // namespace weftline_host_native::detail
