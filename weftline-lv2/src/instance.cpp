// One LV2 plug-in instance: building it from the host's features, and the state interface.
#include "weftline_lv2/instance.hpp"

#include <lv2/atom/atom.h>

#include <cmath>
#include <variant>

#include "weftline_shell/editor_setup.hpp"
#include "weftline_shell/state_io.hpp"

namespace weftline_lv2 {

// Builds an instance in stages and moves its sound in and out of the host's saved state. `create`
// checks the map, the rate and the ids before it builds the engine, then splits the editor setup:
// the editor state stays in the `Instance`, and the engine's end goes into the `Processor`'s link.
// `save` and `restore` work on the editor state, not on the processor, and both need write access
// to it, which can fail.
std::string state_key_uri(const weftline_shell::WeftlinePlugin& product) {
  return std::string(product.lv2_uri) + "#state";
}

// Leaves `processor_` null; `create` fills it before the instance is handed out. `product` is kept
// by reference, so it must outlive the instance.
Instance::Instance(const weftline_shell::WeftlinePlugin& product, Log log, const Urids& urids,
                   weftline_shell::ParamIds ids, weftline::EditorState editor,
                   const weftline_core::Layout& layout)
    : product_(product),
      log_(log),
      urids_(urids),
      ids_(std::move(ids)),
      editor_(std::move(editor)),
      layout_(&layout) {}

std::unique_ptr<Instance> Instance::create(const weftline_shell::WeftlinePlugin& product,
                                           double sample_rate, const LV2_Feature* const* features) {
  const Log log(features, product.lv2_uri);
  const auto urids = map_urids(features, state_key_uri(product).c_str());
  if (!urids) {
    log.error("the host offers no urid:map, which this plug-in requires");
    return nullptr;
  }
  // NaN > 0.0 is false, so the negated test refuses NaN as well as zero and negative rates;
  // isfinite adds infinity.
  if (!(sample_rate > 0.0) || !std::isfinite(sample_rate)) {
    log.error("sample rate must be a positive number");
    return nullptr;
  }
  const weftline_shell::ParamTable table = product.info->params;
  auto ids = weftline_shell::ParamIds::build(table);
  if (!ids) {
    log.error(ids.error());
    return nullptr;
  }
  auto engine = product.build_engine(static_cast<float>(sample_rate));
  if (!engine) {
    log.error("the engine could not be built");
    return nullptr;
  }
  weftline_shell::EditorSetup setup = weftline_shell::set_up_editor(product);
  const weftline_core::Layout& layout = setup.editor.layout();
  auto self = std::make_unique<Instance>(product, log, *urids, std::move(ids).value(),
                                         std::move(setup.editor), layout);
  self->processor_ = std::make_unique<Processor>(std::move(engine),
                                                 weftline_shell::Link(std::move(setup.engine_end)),
                                                 table, control_ports(table), *urids);
  return self;
}

LV2_State_Status Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (store == nullptr) return LV2_STATE_ERR_UNKNOWN;
  // Declared outside the block so the bytes outlive the write access, which ends before the host's
  // `store` is called.
  std::vector<uint8_t> bytes;
  {
    auto state = editor_.write();
    if (!state) {
      log_.error("state save: the editor state is busy");
      return LV2_STATE_ERR_UNKNOWN;
    }
    state->pump();
    bytes = weftline_shell::save_chunk(*state, product_.info->params, zoom_, true);
  }
  // Key and type must be the ones `restore` asks for and checks, and `bytes` has to live until
  // this call returns.
  return store(handle, urids_.state_key, bytes.data(), bytes.size(), urids_.atom_chunk,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  if (retrieve == nullptr) return LV2_STATE_ERR_UNKNOWN;
  std::size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* data = retrieve(handle, urids_.state_key, &size, &type, &flags);
  // A state without our property (a host's default state, port values only) leaves the sound to
  // the ports.
  if (data == nullptr) return LV2_STATE_SUCCESS;
  if (type != urids_.atom_chunk) {
    log_.error("state restore: the state is not a chunk of bytes; nothing changed");
    return LV2_STATE_ERR_BAD_TYPE;
  }
  // Decoding gives a separate value before the editor state is touched, so a chunk that cannot be
  // decoded leaves it as it was.
  auto decoded = weftline_shell::decode({static_cast<const uint8_t*>(data), size}, ids_);
  if (const auto* error = std::get_if<weftline_shell::DecodeError>(&decoded)) {
    log_.error("state restore: " + error->message() + "; nothing changed");
    return LV2_STATE_ERR_UNKNOWN;
  }
  auto& loaded = std::get<weftline_shell::DecodedState>(decoded);
  // Copied now because `loaded` is moved from below.
  const std::optional<float> zoom = loaded.zoom;
  {
    auto state = editor_.write();
    if (!state) {
      log_.error("state restore: the editor state is busy; nothing changed");
      return LV2_STATE_ERR_UNKNOWN;
    }
    if (auto done = weftline_shell::restore_chunk(*state, std::move(loaded)); !done) {
      log_.error("state restore: " + done.error() + "; nothing changed");
      return LV2_STATE_ERR_UNKNOWN;
    }
  }
  // Reached only when the chunk was taken in; a chunk without a zoom keeps the current one.
  if (zoom) zoom_ = *zoom;
  return LV2_STATE_SUCCESS;
}

}  // namespace weftline_lv2
