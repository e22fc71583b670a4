// Undo and redo history of user gestures: one group of changes per step, at most a fixed count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace weftline_model {

struct Change {
  uint32_t param;
  float from;
  float to;
  bool operator==(const Change&) const = default;
};
static_assert(sizeof(Change) == 12);

using Group = std::vector<Change>;

inline constexpr std::size_t UNDO_LIMIT = 100;

class UndoStack {
 public:
  explicit UndoStack(std::size_t limit = UNDO_LIMIT) : limit_(limit) {}

  // Opens an empty group unless one is open: groups do not nest, the first end_group closes it.
  void begin_group();
  // Closes the open group, pushing it when it holds anything.
  void end_group();
  // A new step: clears redo, then keeps only the newest `limit` steps.
  void push(Group group);
  // A finished gesture's change: joins the open group, or becomes a step of its own.
  void record(const Change& change);

  // The newest step, moved to the redo list (a copy stays there); none when the history is empty.
  std::optional<Group> take_undo();
  // The next step to redo, appended back to the history; none when there is nothing to redo.
  std::optional<Group> take_redo();
  // Forgets done and redo steps; an open group stays open.
  void clear_history();

  bool group_open() const noexcept { return group_.has_value(); }
  std::size_t undo_count() const noexcept { return done_.size(); }
  std::size_t redo_count() const noexcept { return redo_.size(); }
  std::size_t limit() const noexcept { return limit_; }

 private:
  std::deque<Group> done_;   // oldest first
  std::vector<Group> redo_;  // next to redo last
  std::optional<Group> group_;
  std::size_t limit_;
};

}  // namespace weftline_model
