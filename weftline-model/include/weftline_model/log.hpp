// The model's change log: every accepted change, read independently by several readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace weftline_model {

// Who made a change; decides whether it is forwarded and whether it can be undone.
enum class EditSource : uint8_t {
  User = 0,    // a control binding or an editor command
  Host = 1,    // host automation or a host state load
  Replay = 2,  // undo or redo
};

struct ModelEvent {
  enum class Kind : uint8_t { Set = 0, Begin = 1, End = 2 };
  Kind kind;
  EditSource source;
  uint32_t param;
  float value;  // Set only
  bool operator==(const ModelEvent&) const = default;
};
static_assert(sizeof(ModelEvent) == 12);

// A reader keeps its own absolute position; positions only grow. Events stay until every reader
// has read them and the owner compacts.
class EventLog {
 public:
  void append(const ModelEvent& event) { events_.push_back(event); }

  // The events from `position` to the end, in order (a position before base() starts at base());
  // moves `position` to end().
  std::vector<ModelEvent> read(uint64_t& position) const;
  // Drops every event that all the given readers have read.
  void compact(std::span<const uint64_t> positions);

  uint64_t base() const noexcept { return base_; }
  uint64_t end() const noexcept { return base_ + events_.size(); }
  std::size_t size() const noexcept { return events_.size(); }

 private:
  std::deque<ModelEvent> events_;
  uint64_t base_ = 0;
};

}  // namespace weftline_model
