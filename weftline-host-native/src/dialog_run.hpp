// One run of a file dialog program: started with an argument vector, its answer read on a worker
// thread, the outcome checked from the editor's thread without blocking.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "weftline_presets/fd.hpp"

namespace weftline_host_native::detail {

// The user picked this path.
struct Picked {
  std::string path;
  bool operator==(const Picked&) const = default;
};
// The user closed the dialog without a choice.
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
// The program could not be started, crashed, or answered nonsense: why, for the user.
struct Broken {
  std::string reason;
  bool operator==(const Broken&) const = default;
};
using DialogOutcome = std::variant<Picked, Cancelled, Broken>;

// Dropping a run that is still open closes its dialog.
class DialogRun {
 public:
  // Starts `program` (an absolute path) with `args` (args[0] included). A start failure is a run
  // whose outcome is already Broken.
  DialogRun(const std::string& program, const std::vector<std::string>& args);
  ~DialogRun();
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;

  // The outcome once the program has ended; nothing while it is still open.
  std::optional<DialogOutcome> poll();

 private:
  // Reads the answer to its end, closes it, then reaps the process.
  void wait_for_answer(weftline_presets::Fd output);

  std::mutex reap_;  // guards `reaped_`: a reaped process's id may belong to another process
  bool reaped_ = true;
  pid_t pid_ = -1;
  std::atomic<bool> done_{false};
  DialogOutcome outcome_;  // written by the worker before `done_`
  std::thread worker_;
};

// The full path of an executable named `name` in a directory of $PATH, if any.
std::optional<std::string> find_on_path(const std::string& name);

}  // namespace weftline_host_native::detail
