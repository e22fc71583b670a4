// The editor's copy of every parameter value. All changes go through an Edit, are logged for
// the engine flush and the view, and user gestures become undo steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "weftline_model/log.hpp"
#include "weftline_model/param.hpp"
#include "weftline_model/request.hpp"
#include "weftline_model/undo.hpp"

namespace weftline_model {

inline constexpr uint8_t GESTURE_IDLE = 3;

// The open gesture of one parameter: the value when it began and the source that began it.
struct Gesture {
  float start = 0.0f;
  uint8_t state = GESTURE_IDLE;  // an EditSource while open
  bool open() const noexcept { return state != GESTURE_IDLE; }
};

class Edit;

class Model {
 public:
  // Every value at its ParamSpec's default, clamped and rounded by that ParamSpec.
  explicit Model(std::span<const ParamSpec> specs);

  float value(uint32_t row) const;
  std::span<const float> values() const noexcept { return values_; }
  std::span<const ParamSpec> specs() const noexcept { return specs_; }
  std::size_t param_count() const noexcept { return specs_.size(); }
  const Gesture& gesture(uint32_t row) const;
  bool any_gesture_open() const noexcept;

  // A transaction handle for changes from `source`.
  Edit edit(EditSource source);

  // Refused (false) while any gesture is open or when there is nothing to undo/redo.
  bool undo();
  bool redo();
  // One complete gesture of source Replay: never recorded for undo.
  void replay(uint32_t row, float value);
  // An open gesture of the parameter now starts from its current value.
  void rebase_gesture(uint32_t row);

  EventLog& log() noexcept { return log_; }
  const EventLog& log() const noexcept { return log_; }
  UndoStack& undo_stack() noexcept { return undo_; }
  const UndoStack& undo_stack() const noexcept { return undo_; }
  std::vector<Request>& requests() noexcept { return requests_; }
  // The queued requests, leaving none.
  std::vector<Request> take_requests() { return std::exchange(requests_, {}); }

 private:
  friend class Edit;

  std::vector<float> values_;
  std::vector<Gesture> gestures_;
  EventLog log_;
  UndoStack undo_;
  std::vector<Request> requests_;
  std::span<const ParamSpec> specs_;
};

// Lives for one operation. A parameter index outside the table is a programming error and aborts.
class Edit {
 public:
  Edit(Model& model, EditSource source) : model_(model), source_(source) {}

  // Opens the gesture unless one is open: the first opener keeps it.
  void begin(uint32_t row);
  // Clamps and rounds by the parameter's ParamSpec; a bit-for-bit equal value is no change and
  // logs nothing.
  void set(uint32_t row, float value);
  void set_normalized(uint32_t row, float position);
  float get_normalized(uint32_t row) const;
  // Closes the gesture; a user gesture that moved the value becomes an undo change.
  void end(uint32_t row);
  // One complete gesture to the parameter's default; ends any gesture already open on the parameter.
  void reset(uint32_t row);
  // Everything `body` changes through gestures becomes one undo step.
  template <class Body>
  void group(Body&& body) {
    model_.undo_.begin_group();
    body(*this);
    model_.undo_.end_group();
  }

  Model& model() noexcept { return model_; }
  EditSource source() const noexcept { return source_; }

 private:
  Model& model_;
  EditSource source_;
};

// Input from the host: one automated value, or a whole state of (index, value) pairs.
struct HostValue {
  uint32_t param;
  float value;
};
struct HostState {
  std::vector<std::pair<uint32_t, float>> values;
};
using HostInput = std::variant<HostValue, HostState>;

// Applies host input with source Host: never recorded for undo. A value for an unknown index is
// ignored, since host input never stops the program. A state resets every parameter
// missing from it to its default, skips unknown indices and non-finite values, clears the undo
// history and rebases open gestures onto the loaded values.
void handle_host(Model& model, const HostInput& input);

}  // namespace weftline_model
