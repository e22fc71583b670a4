// The undo history's groups and limits.
#include "weftline_model/undo.hpp"

#include <utility>

namespace weftline_model {

// Collects changes into groups, each undone or redone as one step. While a group is open, record
// appends to it, and end_group pushes it unless it is empty; otherwise a change becomes its own
// group. Undo and redo move groups between two stacks.
void UndoStack::begin_group() {
  if (!group_) group_.emplace();
}

void UndoStack::end_group() {
  if (!group_) return;
  Group group = std::move(*group_);
  group_.reset();
  if (!group.empty()) push(std::move(group));
}

void UndoStack::push(Group group) {
  // Undone groups no longer follow from the current values once something new is recorded.
  redo_.clear();
  done_.push_back(std::move(group));
  while (done_.size() > limit_) done_.pop_front();
}

void UndoStack::record(const Change& change) {
  if (group_) {
    group_->push_back(change);
  } else {
    push(Group{change});
  }
}

std::optional<Group> UndoStack::take_undo() {
  if (done_.empty()) return std::nullopt;
  Group group = std::move(done_.back());
  done_.pop_back();
  redo_.push_back(group);
  return group;
}

std::optional<Group> UndoStack::take_redo() {
  if (redo_.empty()) return std::nullopt;
  Group group = std::move(redo_.back());
  redo_.pop_back();
  done_.push_back(group);
  return group;
}

void UndoStack::clear_history() {
  done_.clear();
  redo_.clear();
}

}  // namespace weftline_model
