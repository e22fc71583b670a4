// The one owner of a POSIX file descriptor: closed when the owner goes, never twice.
#pragma once

#include <unistd.h>

#include <utility>

namespace weftline_presets {

class Fd {
 public:
  // Takes `fd` as returned by open(); a negative value (a failed open) owns nothing.
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const noexcept { return fd_; }
  // Closes now, reporting the error a delayed write may surface only at close; false too when
  // nothing was owned.
  bool close() noexcept {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace weftline_presets
