// The desktop's file dialogs for preset import and export and for tuning files: zenity, else
// kdialog, run as a separate program so that the editor's thread never waits for the user.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_presets/io.hpp"

namespace weftline_host_native {

using weftline_presets::is_import_file;

// Shown when neither dialog program can be found.
inline constexpr std::string_view NO_DIALOG = "No file dialog available: install zenity or kdialog";

namespace detail {
class DialogRun;
}

// One dialog at a time: a request while one is open is ignored. Outcomes wait in a queue until
// `take_event` hands them out; dropping the service closes an open dialog.
class NativePresetIo final : public weftline_presets::PresetIo {
 public:
  // `parent`: the X11 id of the editor window, so that the dialog stays above it.
  explicit NativePresetIo(std::optional<uint32_t> parent = std::nullopt);
  ~NativePresetIo() override;
  NativePresetIo(const NativePresetIo&) = delete;
  NativePresetIo& operator=(const NativePresetIo&) = delete;

  void set_parent(std::optional<uint32_t> parent) { parent_ = parent; }

  void export_file(std::string_view file_name, std::string_view text) override;
  void import_file() override;
  bool pick_tuning_file() override;
  std::optional<weftline_presets::IoEvent> take_event() override;
  bool idle() const override { return !pending_ && events_.empty(); }

  bool dialog_open() const { return pending_ != nullptr; }

 private:
  struct Pending;
  // What a dialog program is asked for.
  struct Request {
    std::string title;
    std::string filter_label;
    std::vector<std::string> extensions;
    std::optional<std::string> suggested;  // save dialogs only
  };

  // Starts the dialog unless one is open; a Failed event when no program can show it.
  void start(const Request& request, std::optional<std::string> export_text);
  // Writes an export, or reads an import, once its dialog has answered.
  weftline_presets::IoEvent finish(const Pending& pending, const std::string& path) const;

  std::optional<uint32_t> parent_;
  std::unique_ptr<Pending> pending_;
  std::deque<weftline_presets::IoEvent> events_;
};

}  // namespace weftline_host_native
