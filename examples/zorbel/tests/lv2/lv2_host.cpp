// A small LV2 host over lilv for the tests.
#include "lv2_host.hpp"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "weftline_lv2/instance.hpp"
#include "zorbel/plugin.hpp"

namespace lv2_test {

World::World() : world_(lilv_world_new()) {
  lilv_world_load_specifications(world_);
  lilv_world_load_plugin_classes(world_);
  // lilv expects a bundle URI to end in a slash, hence the one added to the macro. Only this
  // bundle is loaded by name, so the plug-in comes from the build under test.
  LilvNode* bundle = lilv_new_file_uri(world_, nullptr, POLYZORBEL_LV2_BUNDLE "/");
  lilv_world_load_bundle(world_, bundle);
  lilv_node_free(bundle);
  // Null when the bundle did not load or does not hold this URI; users of plugin() check for that.
  plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri(zorbel::LV2_URI));
}

World::~World() {
  // Nodes belong to the world they were made in, so they have to go before it.
  for (LilvNode* node : nodes_) lilv_node_free(node);
  lilv_world_free(world_);
}

LilvNode* World::uri(const char* text) {
  // Each call makes a new node, even for a text seen before, and keeps it until the world ends.
  // Callers must not free it.
  nodes_.push_back(lilv_new_uri(world_, text));
  return nodes_.back();
}

namespace {

int log_vprintf(LV2_Log_Handle h, LV2_URID, const char* fmt, va_list args) {
  char line[1024];
  // A message longer than 1023 characters is cut in the log, while the return value is still its
  // full length, as with vsnprintf.
  const int n = std::vsnprintf(line, sizeof line, fmt, args);
  static_cast<Features*>(h)->log.emplace_back(line);
  return n;
}

int log_printf(LV2_Log_Handle h, LV2_URID type, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Both entry points of the log feature end in log_vprintf, so all lines land in the same list in
  // the order written.
  const int n = log_vprintf(h, type, fmt, args);
  va_end(args);
  return n;
}

}  // namespace

Features::Features(bool with_map, bool with_log) {
  // unmap hands out pointers into these strings, and growing the vector would move short ones. Up
  // to 1024 URIs none of them moves.
  uris_.reserve(1024);
  // The C callbacks get this object back through the handle, and the feature list points at its
  // members. The object must therefore stay at the address where it was constructed for as long as
  // a plug-in uses it.
  map_ = LV2_URID_Map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                        return static_cast<Features*>(h)->map(uri);
                      }};
  unmap_ = LV2_URID_Unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID urid) {
                            return static_cast<Features*>(h)->unmap(urid);
                          }};
  log_ = LV2_Log_Log{this, log_printf, log_vprintf};
  map_feature_ = LV2_Feature{LV2_URID__map, &map_};
  unmap_feature_ = LV2_Feature{LV2_URID__unmap, &unmap_};
  log_feature_ = LV2_Feature{LV2_LOG__log, &log_};
  if (with_map) list_.push_back(&map_feature_);
  if (with_map) list_.push_back(&unmap_feature_);
  if (with_log) list_.push_back(&log_feature_);
  // LV2 hosts end the feature array with a null pointer; the plug-in finds the end by it.
  list_.push_back(nullptr);
}

LV2_URID Features::map(const char* uri) {
  for (std::size_t i = 0; i < uris_.size(); ++i) {
    // A URID is the index plus one, because LV2 reserves 0 as no URID: the first URI gets 1.
    // Entries are never removed, so a number keeps its meaning.
    if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
  }
  uris_.emplace_back(uri);
  return static_cast<LV2_URID>(uris_.size());
}

const char* Features::unmap(LV2_URID urid) const {
  return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

// On either early return instance_ stays null, which ok() reports. The atom buffer is 8192 words
// of 8 bytes, 65536 bytes in all.
Instance::Instance(World& world, Features& features, double rate, uint32_t max_frames)
    : features(features), world_(world), atoms_(8192, 0) {
  const LilvPlugin* plugin = world.plugin();
  if (plugin == nullptr) return;
  instance_ = lilv_plugin_instantiate(plugin, rate, features.list());
  if (instance_ == nullptr) return;
  // All buffers get their final size before the ports are connected, since the plug-in keeps raw
  // pointers into them. Resizing one later would leave it with a stale address.
  for (auto& out : out_) out.assign(max_frames, 0.0f);
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  controls_.assign(ports, 0.0f);
  LilvNode* control_class = world.uri(LV2_CORE__ControlPort);
  LilvNode* audio_class = world.uri(LV2_CORE__AudioPort);
  uint32_t audio = 0;
  for (uint32_t i = 0; i < ports; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
    if (lilv_port_is_a(plugin, port, control_class)) {
      LilvNode* def = nullptr;
      lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
      controls_[i] = def ? lilv_node_as_float(def) : 0.0f;
      lilv_node_free(def);
      // symbols_ and control_index_ grow together: the same position in both names a control port
      // and gives its port index.
      symbols_.emplace_back(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
      control_index_.push_back(i);
      lilv_instance_connect_port(instance_, i, &controls_[i]);
    } else if (lilv_port_is_a(plugin, port, audio_class)) {
      // Audio ports take the two buffers in port order, left first, so the plug-in may have at
      // most two.
      lilv_instance_connect_port(instance_, i, out_[audio++].data());
    } else {
      lilv_instance_connect_port(instance_, i, atoms_.data());
    }
  }
  lilv_instance_activate(instance_);
}

Instance::~Instance() {
  if (instance_ == nullptr) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

// Lays out the sequence by hand: an 8-byte atom header, an 8-byte sequence body, then the events,
// each padded to 8 bytes. Events are written in the order given, so the caller sorts them by
// frame. The block must not exceed the max_frames given to the constructor, which is the length of
// the outputs.
void Instance::run(uint32_t frames, const std::vector<Event>& events) {
  auto* bytes = reinterpret_cast<uint8_t*>(atoms_.data());
  auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
  seq->atom.type = features.map(LV2_ATOM__Sequence);
  seq->body.unit = 0;
  seq->body.pad = 0;
  uint32_t size = sizeof(LV2_Atom_Sequence_Body);
  const LV2_URID midi = features.map(LV2_MIDI__MidiEvent);
  for (const Event& e : events) {
    const uint32_t need = sizeof(LV2_Atom_Event) + static_cast<uint32_t>(e.body.size());
    // The 8 spare bytes cover the padding added below. The check comes before the write, so an
    // event that does not fit throws without touching memory past the buffer.
    if (sizeof(LV2_Atom) + size + need + 8 > atoms_.size() * 8)
      throw std::runtime_error("too many events");
    auto* event = reinterpret_cast<LV2_Atom_Event*>(bytes + sizeof(LV2_Atom) + size);
    event->time.frames = e.frame;
    event->body.size = static_cast<uint32_t>(e.body.size());
    event->body.type = e.type == 0 ? midi : e.type;
    if (!e.body.empty()) std::memcpy(event + 1, e.body.data(), e.body.size());
    // For a three-byte MIDI message need is 16 + 3 = 19, rounded up to 24: size goes from 8 to 32,
    // and the next event starts at byte 40 of the buffer.
    size += (need + 7u) & ~7u;
  }
  // An atom's size leaves out its own header, so this is the sequence body plus the padded events.
  seq->atom.size = size;
  lilv_instance_run(instance_, frames);
}

float& Instance::control(const std::string& symbol) {
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    // The reference points at the connected port value and stays valid for the life of the
    // instance, so a test can keep it and write between blocks.
    if (symbols_[i] == symbol) return controls_[control_index_[i]];
  }
  throw std::runtime_error("no control port " + symbol);
}

const LV2_State_Interface* Instance::state() const {
  return static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
}

namespace {

struct Property {
  LV2_URID key = 0;
  std::vector<uint8_t> bytes;
  LV2_URID type = 0;
};

}  // namespace

std::vector<uint8_t> Instance::saved_chunk() {
  Property saved;
  // The lambda captures nothing, as a C callback requires, and reaches the result through the
  // handle. It copies the bytes because the plug-in's pointer need not outlive the call. If the
  // plug-in stores several properties, the last one remains.
  const auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                        uint32_t type, uint32_t) {
    auto* p = static_cast<Property*>(h);
    p->key = key;
    p->type = type;
    p->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    return LV2_STATE_SUCCESS;
  };
  const LV2_State_Status status =
      state()->save(lilv_instance_get_handle(instance_), store, &saved, LV2_STATE_IS_POD, nullptr);
  // A property under another key or of another type also gives an empty result, just as a failed
  // save does.
  if (status != LV2_STATE_SUCCESS || saved.key != state_key(features) ||
      saved.type != chunk_type(features)) {
    return {};
  }
  return saved.bytes;
}

LV2_State_Status Instance::restore_chunk(const std::vector<uint8_t>& bytes, LV2_URID type) {
  Property given{state_key(features), bytes, type};
  const auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                           uint32_t* flags) -> const void* {
    auto* p = static_cast<Property*>(h);
    // Null tells the plug-in that the property is not there; only the state key has a value.
    if (key != p->key) return nullptr;
    *size = p->bytes.size();
    *type = p->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // An empty vector may give a null data pointer, which would read as a missing property. The
    // static byte lets a property of size 0 arrive as present but empty.
    static const uint8_t NOTHING = 0;
    return p->bytes.empty() ? &NOTHING : p->bytes.data();
  };
  return state()->restore(lilv_instance_get_handle(instance_), retrieve, &given, 0, nullptr);
}

LV2_URID state_key(Features& features) {
  // URIDs count only within one Features object, so it has to be the one the instance was created
  // with.
  return features.map(weftline_lv2::state_key_uri(zorbel::PLUGIN).c_str());
}

LV2_URID chunk_type(Features& features) { return features.map(LV2_ATOM__Chunk); }

}  // namespace lv2_test
