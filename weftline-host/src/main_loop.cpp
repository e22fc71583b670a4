// The host's main thread for an embedded editor: timers at their periods, ready descriptors.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "weftline_host/embed.hpp"

namespace weftline_host {
namespace {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double MainLoop::due_ms(clap_id id, uint32_t period, double now) {
  for (auto& [timer, due] : next_) {
    if (timer == id) return due;
  }
  next_.emplace_back(id, now + period);
  return now + period;
}

void MainLoop::step(double wait_ms) {
  double now = now_ms();
  // Sleep no longer than until the next timer.
  double wait = wait_ms;
  for (const auto& t : host_.timers) wait = std::min(wait, due_ms(t.id, t.period_ms, now) - now);
  std::vector<pollfd> fds;
  for (const auto& f : host_.fds) fds.push_back({f.fd, POLLIN, 0});
  // Rounded up: a timeout rounded down to 0 would spin until the timer is due.
  const int timeout = int(std::ceil(std::max(0.0, wait)));
  if (poll(fds.data(), fds.size(), timeout) > 0) {
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      const uint32_t flags =
          ((p.revents & POLLIN) ? uint32_t{CLAP_POSIX_FD_READ} : 0u) |
          ((p.revents & (POLLERR | POLLHUP)) ? uint32_t{CLAP_POSIX_FD_ERROR} : 0u);
      ++fd_calls;
      const double start = now_ms();
      plugin_.on_fd(p.fd, flags);
      callback_ms += now_ms() - start;
    }
  }
  now = now_ms();
  // Copies: a timer callback may register or unregister timers.
  const auto timers = host_.timers;
  for (const auto& t : timers) {
    auto it = std::find_if(next_.begin(), next_.end(), [&](auto& n) { return n.first == t.id; });
    if (it == next_.end() || now < it->second) continue;
    it->second = now + t.period_ms;
    ++timer_calls;
    const double start = now_ms();
    plugin_.on_timer(t.id);
    callback_ms += now_ms() - start;
  }
  std::erase_if(next_, [&](auto& n) {
    return std::none_of(host_.timers.begin(), host_.timers.end(),
                        [&](auto& t) { return t.id == n.first; });
  });
  if (window_) window_->pump();
}

void MainLoop::run_for(double ms) {
  const double end = now_ms() + ms;
  for (double now = now_ms(); now < end; now = now_ms()) step(end - now);
}

bool MainLoop::run_until(const std::function<bool()>& done, double timeout_ms) {
  const double end = now_ms() + timeout_ms;
  while (!done()) {
    const double now = now_ms();
    if (now >= end) return false;
    step(std::min(5.0, end - now));
  }
  return true;
}

}  // namespace weftline_host
