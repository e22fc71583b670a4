// "clap.posix-fd-support": the editor window's display connection in the host's descriptor loop,
// so input is handled when it arrives rather than at the next timer tick.
#include "weftline_clap/context_menu.hpp"
#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

void on_fd(const clap_plugin_t* plugin, int fd, uint32_t) {
  guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return false;
    MainThread& main = self.main();
    if (!main.window || fd != main.fd) return false;
    main.window->dispatch();
    // A right click handled just now may have asked for the host's menu; a host without timers
    // would otherwise never show it.
    show_requested_menu(self);
    main.request_flush_if_wanted(self.shared());
    return true;
  });
}

const clap_host_posix_fd_support_t* fd_support(const clap_host_t* host) {
  const auto* fds = host_extension<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
  return fds && fds->register_fd && fds->unregister_fd ? fds : nullptr;
}

}  // namespace

void MainThread::register_fd() {
  const auto* fds = fd_support(host);
  if (!fds || !window) return;
  const int window_fd = window->fd();
  if (window_fd >= 0 &&
      fds->register_fd(host, window_fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR)) {
    fd = window_fd;
  }
}

void MainThread::unregister_fd() {
  if (fd < 0) return;
  if (const auto* fds = fd_support(host)) fds->unregister_fd(host, fd);
  fd = -1;
}

const clap_plugin_posix_fd_support_t POSIX_FD_EXTENSION{on_fd};

}  // namespace weftline_clap
