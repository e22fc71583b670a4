#include "weftline/theme.hpp"

namespace weftline::theme {

namespace {

const Theme DEFAULTS{};
thread_local const Theme* current_theme = &DEFAULTS;

// Puts back the theme that was current, however the render ends.
class Restore {
 public:
  explicit Restore(const Theme* previous) : previous_(previous) {}
  ~Restore() { current_theme = previous_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  const Theme* previous_;
};

}  // namespace

const Theme& current() noexcept { return *current_theme; }

void with(const Theme& colours, const std::function<void()>& render) {
  Restore restore(current_theme);
  current_theme = &colours;
  render();
}

}  // namespace weftline::theme
