// Non-parameter requests that control bindings queue in the model for the editor view.
#pragma once

#include <cstdint>
#include <variant>

namespace weftline_model {

// Controls are addressed by their position in the faceplate layout.
using RequestControl = uint16_t;

struct Browse {
  RequestControl control;  // where to anchor the preset browser
  bool operator==(const Browse&) const = default;
};
struct OpenPanel {
  RequestControl control;  // whose panel to open
  bool operator==(const OpenPanel&) const = default;
};
struct ShowTab {
  RequestControl control;  // the tab control
  bool operator==(const ShowTab&) const = default;
};
struct StepPreset {
  bool forward;
  bool operator==(const StepPreset&) const = default;
};
struct SavePreset {
  bool operator==(const SavePreset&) const = default;
};
struct SaveAs {
  bool operator==(const SaveAs&) const = default;
};
struct InitPreset {
  bool operator==(const InitPreset&) const = default;
};
struct RandomPreset {
  bool operator==(const RandomPreset&) const = default;
};
struct MatchLevel {
  uint32_t param;
  float target_db;
  unsigned meter_slot;
  bool operator==(const MatchLevel&) const = default;
};

// Tag = variant index + 1 (Browse 1 .. MatchLevel 9).
using Request = std::variant<Browse, OpenPanel, ShowTab, StepPreset, SavePreset, SaveAs, InitPreset,
                             RandomPreset, MatchLevel>;

}  // namespace weftline_model
