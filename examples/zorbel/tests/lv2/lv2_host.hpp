// A small LV2 host over lilv for the tests: the built bundle loaded into a world of its own, URID
// map and log features, and instances with their port buffers and an atom sequence per block.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lv2_test {

// The lilv world with the built bundle (POLYZORBEL_LV2_BUNDLE) and the LV2 specifications loaded.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  LilvWorld* world() const { return world_; }
  const LilvPlugin* plugin() const { return plugin_; }
  LilvNode* uri(const char* text);  // owned by the world object, freed with it

 private:
  LilvWorld* world_;
  const LilvPlugin* plugin_ = nullptr;
  std::vector<LilvNode*> nodes_;
};

// URIs to URIDs and back, and the log lines the plug-in wrote.
class Features {
 public:
  explicit Features(bool with_map = true, bool with_log = true);
  const LV2_Feature* const* list() const { return list_.data(); }
  LV2_URID map(const char* uri);
  const char* unmap(LV2_URID urid) const;
  LV2_URID_Map* map_feature() { return &map_; }
  LV2_URID_Unmap* unmap_feature() { return &unmap_; }
  std::vector<std::string> log;

 private:
  std::vector<std::string> uris_;
  LV2_URID_Map map_{};
  LV2_URID_Unmap unmap_{};
  LV2_Log_Log log_{};
  LV2_Feature map_feature_{}, unmap_feature_{}, log_feature_{};
  std::vector<const LV2_Feature*> list_;
};

// One MIDI or raw atom event for a block.
struct Event {
  uint32_t frame;
  uint32_t type;  // a URID; MIDI when 0
  std::vector<uint8_t> body;
};

// An instance with every port connected: the atom input, two audio outputs of `max_frames` and one
// value per control port, starting at the port's default.
class Instance {
 public:
  Instance(World& world, Features& features, double rate = 48000.0, uint32_t max_frames = 4096);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool ok() const { return instance_ != nullptr; }
  LilvInstance* lilv() const { return instance_; }
  // Writes the events into the atom input (as MIDI where an event's type is 0) and runs one block.
  void run(uint32_t frames, const std::vector<Event>& events = {});
  const float* left() const { return out_[0].data(); }
  const float* right() const { return out_[1].data(); }
  // The control port of that symbol; defect when there is none.
  float& control(const std::string& symbol);
  const std::vector<std::string>& control_symbols() const { return symbols_; }
  const LV2_State_Interface* state() const;
  // The plug-in's state property, saved through its state interface (empty when save failed).
  std::vector<uint8_t> saved_chunk();
  // Restores one property of the given type and size under the plug-in's state key.
  LV2_State_Status restore_chunk(const std::vector<uint8_t>& bytes, LV2_URID type);

  Features& features;

 private:
  World& world_;
  LilvInstance* instance_ = nullptr;
  std::vector<uint64_t> atoms_;  // the atom input, 64-bit aligned
  std::array<std::vector<float>, 2> out_;
  std::vector<float> controls_;  // by port index; audio and atom ports keep a dummy
  std::vector<std::string> symbols_;
  std::vector<uint32_t> control_index_;
};

// The product's state key and the atom:Chunk type through these features.
LV2_URID state_key(Features& features);
LV2_URID chunk_type(Features& features);

}  // namespace lv2_test
