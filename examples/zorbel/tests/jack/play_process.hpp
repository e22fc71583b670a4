// `polyzorbel play` run as its own process, as a user starts it: its output collected in files,
// its state folder a temporary one, stopped by a signal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace play_process {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Play {
 public:
  // Starts `polyzorbel --plugin <the built plug-in> play ARGS` with `env` over the test's own
  // environment; its stdout and stderr go to files in `dir`.
  Play(const fs::path& dir, const std::vector<std::string>& args,
       const std::map<std::string, std::string>& env)
      : out_(dir / "play.out"), err_(dir / "play.err") {
    std::vector<std::string> argv = {POLYZORBEL_TOOL, "--plugin", POLYZORBEL_CLAP, "play"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Without DISPLAY: `play` then opens no editor window, which would cover the windows of the
    // display tests running beside these on the same X server and take their keys.
    std::vector<std::string> envp;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "DISPLAY" && !env.contains(name)) envp.push_back(entry);
    }
    for (const auto& [name, value] : env) envp.push_back(name + "=" + value);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto pointers = [](std::vector<std::string>& v) {
      std::vector<char*> p;
      for (auto& s : v) p.push_back(s.data());
      p.push_back(nullptr);
      return p;
    };
    auto argp = pointers(argv);
    auto envpp = pointers(envp);
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envpp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Play() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  std::string out() const { return slurp(out_); }
  std::string err() const { return slurp(err_); }

  // The JACK client's name once it plays; none when it ended or took longer than `timeout`.
  std::optional<std::string> client(std::chrono::seconds timeout = std::chrono::seconds(30)) {
    const std::string marker = "JACK client \"";
    const auto limit = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < limit && !wait(std::chrono::milliseconds(0))) {
      const std::string text = out();
      if (const auto at = text.find(marker); at != std::string::npos) {
        const auto from = at + marker.size();
        return text.substr(from, text.find('"', from) - from);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // The exit status once the process ended within `timeout` (128 + N for signal N).
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto limit = std::chrono::steady_clock::now() + timeout;
    while (!status_ && pid_ > 0) {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        break;
      }
      if (std::chrono::steady_clock::now() >= limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

  // Sends `signal` and waits for the process to end.
  std::optional<int> stop(int signal = SIGTERM) {
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
    return wait(std::chrono::seconds(20));
  }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace play_process
