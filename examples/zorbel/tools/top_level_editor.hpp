// The plug-in's editor in a top-level X11 window of its own, as `edit` and `play` show it.
#pragma once

#include <memory>

#include "weftline_host/embed.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_model/result.hpp"

namespace polyzorbel {

// The scales a host may ask the editor for.
constexpr double MIN_SCALE = 0.5;
constexpr double MAX_SCALE = 4.0;

class TopLevelEditor {
 public:
  // The editor at the host's `scale`, shown in a new window; an error when there is no display
  // or the plug-in has no X11 editor.
  static weftline_model::Result<std::unique_ptr<TopLevelEditor>> open(
      const weftline_host::Plugin& plugin, double scale);
  // Destroys the editor before its window.
  ~TopLevelEditor();
  TopLevelEditor(const TopLevelEditor&) = delete;
  TopLevelEditor& operator=(const TopLevelEditor&) = delete;

  weftline_host::HostWindow* window() const noexcept { return window_.get(); }
  bool close_requested() const noexcept { return window_->close_requested; }

  struct Token {
   private:
    Token() = default;
    friend class TopLevelEditor;
  };
  TopLevelEditor(Token, const weftline_host::Plugin& plugin) : plugin_(plugin) {}

 private:
  const weftline_host::Plugin& plugin_;
  std::unique_ptr<weftline_host::HostWindow> window_;
  bool created_ = false;
};

}  // namespace polyzorbel
