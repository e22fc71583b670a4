// One plug-in instance, split the way CLAP splits its threads: Shared, MainThread, Processor.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weftline/editor.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline_bridge/engine_link.hpp"
#include "weftline_clap/abi.hpp"
#include "weftline_clap/link.hpp"
#include "weftline_clap/params.hpp"
#include "weftline_shell/plugin.hpp"
#include "weftline_clap/processor.hpp"
#include "weftline_host_native/window.hpp"

namespace weftline_clap {

using weftline_shell::ProductInfo;
using weftline_shell::RemotePage;
using weftline_shell::VoiceInfo;
using weftline_shell::WeftlinePlugin;

// A host extension, looked up afresh each time (never cached across instances).
template <class T>
const T* host_extension(const clap_host_t* host, const char* id) noexcept {
  if (host == nullptr || host->get_extension == nullptr) return nullptr;
  return static_cast<const T*>(host->get_extension(host, id));
}

// Readable from any thread.
struct Shared {
  explicit Shared(ParamIds ids) : ids(std::move(ids)) {}
  ParamIds ids;
  std::atomic<bool> processing{false};
  // Written by the audio thread after each block, read by any thread ("clap.tail").
  std::atomic<uint32_t> tail_frames{0};
  // The processor answered its last block with sleep: the host may stop calling it until an
  // event arrives, so the main thread asks for processing to hand it something.
  std::atomic<bool> asleep{false};
};

// Host main thread only.
struct MainThread {
  MainThread(const clap_host_t* host, weftline::EditorState editor,
             const weftline_core::Layout& layout)
      : host(host), editor(std::move(editor)), layout(&layout) {}

  const clap_host_t* host;
  // Shared with the editor window while it is open; every access checks that it is not in use.
  weftline::SharedCell<weftline::EditorState> editor;
  const weftline_core::Layout* layout;  // the faceplate: its size is the editor's base size
  std::optional<Link> link;             // here while inactive
  // ---- the editor window while the host shows it ----
  std::optional<weftline_host_native::EmbeddedWindow> window;
  std::optional<clap_id> timer;  // the editor's host timer, while registered
  int fd = -1;                   // the window's display descriptor, while registered with the host
  double scale = 1.0;
  float zoom = 1.0f;

  // Absorbs the host's changes into the model and sends pending edits on; skipped while the editor
  // state is in use by an outer call.
  void pump();
  // Asks the host for a parameter flush when the editor sent something and the host is not
  // processing (it then collects the changes itself). Skipped while the editor state is in use.
  void request_flush_if_wanted(const Shared& shared);
  // Closes the editor: the host timer and descriptor are unregistered, the window dropped, and the
  // host asked for a flush when the editor left changes behind.
  void close_editor(const Shared& shared);
  // The open window's descriptor into the host's loop, when the host offers one, and out again.
  void register_fd();
  void unregister_fd();
};

class Instance {
 public:
  Instance(const WeftlinePlugin& product, const clap_host_t* host,
           const clap_plugin_descriptor_t* descriptor);
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance();

  const clap_plugin_t* clap() const noexcept { return &plugin_; }
  static Instance* from(const clap_plugin_t* plugin) noexcept;

  // Reports to the host's log (or stderr) with this plug-in's id.
  void report(clap_log_severity severity, std::string_view message) const noexcept;

  bool initialised() const noexcept { return shared_ && main_; }
  bool active() const noexcept { return processor_ != nullptr; }
  ParamTable table() const noexcept { return product_.info->params; }
  Shared& shared() noexcept { return *shared_; }
  MainThread& main() noexcept { return *main_; }
  Processor* processor() noexcept { return processor_.get(); }
  const WeftlinePlugin& product() const noexcept { return product_; }

  // ---- lifecycle (see the callbacks in instance.cpp) ----
  bool init();
  bool activate(double sample_rate);
  void deactivate();

  // Main-thread parameter flush while inactive.
  void flush_inactive(const clap_input_events_t* in, const clap_output_events_t* out);
  // audio thread: publishes the engine's tail after a block and tells the host when it moved.
  void tail_after_block() noexcept;

 private:
  clap_plugin_t plugin_{};
  const WeftlinePlugin& product_;
  const clap_host_t* host_;
  const clap_host_tail_t* host_tail_ = nullptr;
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<MainThread> main_;
  std::unique_ptr<Processor> processor_;
};

// Runs one CLAP callback on an instance: unknown instances and escaping exceptions become reports
// and the callback's failure value.
template <typename Result, typename Fn>
Result guarded(const clap_plugin_t* plugin, Result failure, Fn&& fn) noexcept {
  Instance* self = Instance::from(plugin);
  if (!self) return failure;
  try {
    return fn(*self);
  } catch (const std::exception& e) {
    self->report(CLAP_LOG_PLUGIN_MISBEHAVING, e.what());
  } catch (...) {
    self->report(CLAP_LOG_PLUGIN_MISBEHAVING, "unknown exception");
  }
  return failure;
}

// The plug-in's extension tables, one per file.
extern const clap_plugin_params_t PARAMS_EXTENSION;
extern const clap_plugin_audio_ports_t AUDIO_PORTS_EXTENSION;
extern const clap_plugin_note_ports_t NOTE_PORTS_EXTENSION;
extern const clap_plugin_latency_t LATENCY_EXTENSION;
extern const clap_plugin_tail_t TAIL_EXTENSION;
extern const clap_plugin_gui_t GUI_EXTENSION;
extern const clap_plugin_timer_support_t TIMER_EXTENSION;
extern const clap_plugin_state_t STATE_EXTENSION;
extern const clap_plugin_state_context_t STATE_CONTEXT_EXTENSION;
extern const clap_plugin_param_indication_t PARAM_INDICATION_EXTENSION;
extern const clap_plugin_remote_controls_t REMOTE_CONTROLS_EXTENSION;
extern const clap_plugin_voice_info_t VOICE_INFO_EXTENSION;
extern const clap_plugin_posix_fd_support_t POSIX_FD_EXTENSION;
extern const clap_plugin_preset_load_t PRESET_LOAD_EXTENSION;

// The first fault of a product's remote pages (a repeated page id, a parameter that does not exist
// or that the host cannot automate), or nothing.
std::optional<std::string> remote_pages_fault(std::span<const RemotePage> pages, ParamTable table,
                                              const ParamIds& ids);

}  // namespace weftline_clap
