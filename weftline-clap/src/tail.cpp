// "clap.tail": how long the output goes on after the last note, from the engine's current
// settings as the audio thread last published them. Any thread.
#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

uint32_t tail_get(const clap_plugin_t* plugin) {
  return guarded(plugin, uint32_t{0}, [](Instance& self) -> uint32_t {
    if (!self.initialised()) return 0;
    return self.shared().tail_frames.load(std::memory_order_relaxed);
  });
}

}  // namespace

const clap_plugin_tail_t TAIL_EXTENSION{tail_get};

}  // namespace weftline_clap
