// One LV2 plug-in instance: the shell's editor state and link around the product's engine, the
// audio-thread processor, and the state interface.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <memory>
#include <string>

#include "weftline/editor.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline_lv2/host.hpp"
#include "weftline_lv2/processor.hpp"
#include "weftline_shell/param_ids.hpp"
#include "weftline_shell/plugin.hpp"

namespace weftline_lv2 {

// The state property's key: the plug-in's URI with "#state".
std::string state_key_uri(const weftline_shell::WeftlinePlugin& product);

class Instance {
 public:
  // The instance for the host's rate, or null after a log line: a host without urid:map, a rate
  // that is not a positive number, a table without ids or an engine that cannot be built.
  static std::unique_ptr<Instance> create(const weftline_shell::WeftlinePlugin& product,
                                          double sample_rate, const LV2_Feature* const* features);
  // The parts `create` checked and built.
  Instance(const weftline_shell::WeftlinePlugin& product, Log log, const Urids& urids,
           weftline_shell::ParamIds ids, weftline::EditorState editor,
           const weftline_core::Layout& layout);
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  Processor& processor() noexcept { return *processor_; }
  const Log& log() const noexcept { return log_; }

  // The "WFTL" chunk, with the editor's pages and zoom, as one atom:Chunk property.
  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  // A chunk of the wrong type, of another format or version is refused with a log line and changes
  // nothing; a state without the property (port values only) changes nothing either.
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // The editor state, shared with an editor window while one is open.
  weftline::SharedCell<weftline::EditorState>& editor() noexcept { return editor_; }
  float zoom() const noexcept { return zoom_; }
  void set_zoom(float zoom) noexcept { zoom_ = zoom; }
  weftline_shell::ParamTable table() const noexcept { return product_.info->params; }
  // The faceplate: its size is the editor's base size.
  const weftline_core::Layout* layout() const noexcept { return layout_; }

 private:
  const weftline_shell::WeftlinePlugin& product_;
  Log log_;
  Urids urids_;
  weftline_shell::ParamIds ids_;
  weftline::SharedCell<weftline::EditorState> editor_;
  const weftline_core::Layout* layout_;
  float zoom_ = 1.0f;
  std::unique_ptr<Processor> processor_;
};

}  // namespace weftline_lv2
