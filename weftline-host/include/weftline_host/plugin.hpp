// Loading a .clap, walking entry -> factory -> plug-in, and driving one instance as a DAW would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weftline_clap/abi.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/host.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host {

// A loaded plug-in library. The entry is initialised while the library is held.
class Library {
 public:
  static weftline_model::Result<std::unique_ptr<Library>> open(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const clap_plugin_entry_t& entry() const { return *entry_; }
  const clap_plugin_factory_t* factory() const;
  const std::string& path() const { return path_; }

  struct Token {
   private:
    Token() = default;
    friend class Library;
  };
  explicit Library(Token) {}

 private:
  void* handle_ = nullptr;
  const clap_plugin_entry_t* entry_ = nullptr;
  std::string path_;
};

// Output buffers of one process call, owned by the caller.
struct AudioOut {
  AudioOut(uint32_t channels, uint32_t frames, bool only_f64 = false);
  std::vector<std::vector<float>> data;
  std::vector<std::vector<double>> data64;
  std::vector<float*> pointers;
  std::vector<double*> pointers64;
  clap_audio_buffer_t buffer{};
  void resize(uint32_t frames);
};

// The frame of one bare process call into `out`'s one port, with no transport: for a caller that
// calls the plug-in's `process` itself, as an allocation count around the call alone needs.
clap_process_t bare_process(uint32_t frames, AudioOut& out, const clap_input_events_t* in,
                            const clap_output_events_t* out_events);

struct Transport {
  double tempo = 120.0;
  uint32_t flags = CLAP_TRANSPORT_HAS_TEMPO;
};

// One plug-in instance. Destroys it (deactivating first) when dropped.
class Plugin {
 public:
  static weftline_model::Result<std::unique_ptr<Plugin>> create(const Library& library, Host& host,
                                                               const char* id = nullptr);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const clap_plugin_t* clap() const { return plugin_; }
  const clap_plugin_descriptor_t* descriptor() const { return plugin_->desc; }
  template <typename T>
  const T* extension(const char* id) const {
    return static_cast<const T*>(plugin_->get_extension(plugin_, id));
  }

  bool init();
  bool activate(double sample_rate, uint32_t min_frames = 1, uint32_t max_frames = 4096);
  void deactivate();
  bool start_processing();
  void stop_processing();
  void reset();
  bool active() const { return active_; }

  // One process call over `frames` frames with the given events, outputs and optional transport.
  clap_process_status process(uint32_t frames, const clap_input_events_t* in, AudioOut* out,
                              OutputEvents* captured = nullptr,
                              const std::optional<Transport>& transport = Transport{},
                              const clap_audio_buffer_t* input = nullptr);

  // ---- clap.params ----
  uint32_t param_count() const;
  std::optional<clap_param_info_t> param_info(uint32_t index) const;
  std::optional<double> param_value(clap_id id) const;
  std::optional<std::string> value_to_text(clap_id id, double value, uint32_t capacity = 256) const;
  std::optional<double> text_to_value(clap_id id, const char* text) const;
  void flush(const clap_input_events_t* in, OutputEvents* captured);
  // A parameter id by its exact name, or none.
  std::optional<clap_id> param_id_by_name(const std::string& name) const;

  // ---- clap.state through memory streams ----
  std::optional<std::vector<uint8_t>> save_state() const;
  bool load_state(const std::vector<uint8_t>& bytes, uint64_t max_chunk = UINT64_MAX) const;

  // ---- clap.context-menu: the plug-in's items for a target (labels, enabled, action ids) ----
  struct MenuItem {
    std::string label;
    bool enabled;
    clap_id action;
  };
  std::optional<std::vector<MenuItem>> menu_items(const clap_context_menu_target_t& target) const;
  bool perform_menu(const clap_context_menu_target_t& target, clap_id action) const;

  // ---- clap.tail: frames, or none without the extension ----
  std::optional<uint32_t> tail() const;

  void on_timer(clap_id id) const;
  void on_fd(int fd, uint32_t flags) const;
  // "clap.gui", or none when the plug-in has no editor.
  const clap_plugin_gui_t* gui() const { return extension<clap_plugin_gui_t>(CLAP_EXT_GUI); }

  // ---- clap.remote-controls (or its draft id) and clap.voice-info ----
  // Every page the plug-in offers, asking for indices 0 to count - 1; none without the extension.
  std::optional<std::vector<clap_remote_controls_page_t>> remote_pages() const;
  // The page at `index`, exactly as the plug-in answers (false: none).
  std::optional<clap_remote_controls_page_t> remote_page(uint32_t index) const;
  std::optional<clap_voice_info_t> voice_info() const;

  // ---- clap.preset-load: what from_location answered (the host's record says more) ----
  bool load_preset(uint32_t location_kind, const char* location, const char* load_key) const;

  struct Token {
   private:
    Token() = default;
    friend class Plugin;
  };
  explicit Plugin(Token) {}

 private:
  const clap_plugin_t* plugin_ = nullptr;
  bool active_ = false;
  bool processing_ = false;
  int64_t steady_time_ = 0;
  // Asked for once, as a host does: asking on every tick would cost more than an idle tick.
  mutable std::optional<const clap_plugin_timer_support_t*> timer_;
  mutable std::optional<const clap_plugin_posix_fd_support_t*> fds_;
};

}  // namespace weftline_host
