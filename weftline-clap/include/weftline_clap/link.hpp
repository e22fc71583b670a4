// The shell's link as the CLAP shell holds it: the editor's changes go out on the host's CLAP
// output queue as parameter-value and gesture events.
#pragma once

#include "weftline_clap/abi.hpp"
#include "weftline_clap/params.hpp"
#include "weftline_shell/link.hpp"

namespace weftline_clap {

// The host's output queue, addressed by the rows' CLAP ids; rows without one are not sent. A
// refused event is lost: the host resynchronises from get_value on its own schedule.
class ClapOutput final : public weftline_shell::HostOutput {
 public:
  ClapOutput(ParamTable table, const clap_output_events_t* out) noexcept
      : table_(table), out_(out) {}
  void value(uint32_t row, float value) noexcept override;
  void gesture(uint32_t row, bool begin) noexcept override;

 private:
  ParamTable table_;
  const clap_output_events_t* out_;
};

// Lives in the main thread while inactive and in the processor while active; moved, never shared.
class Link : public weftline_shell::Link {
 public:
  using weftline_shell::Link::Link;

  // The shell's delivery with the host's output queue (null: events are dropped).
  // audio thread (or main thread while inactive)
  void deliver_editor_changes(ParamTable table, const clap_output_events_t* out,
                              weftline_bridge::Engine* engine) noexcept {
    ClapOutput host(table, out);
    weftline_shell::Link::deliver_editor_changes(table, &host, engine);
  }
};

}  // namespace weftline_clap
