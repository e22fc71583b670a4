// A value shared by handle on one thread whose access is checked at run time: a call reached from
// inside another that finds the value in use is refused instead of touching it twice.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace weftline_core {

// Who may take a cell's value: any caller (the owner keeps the cell to one thread), or only the
// thread that made the cell (a per-thread value whose handles may be carried elsewhere).
enum class CellThreads : uint8_t { Any, Maker };

// Copies share one value. Shared access (`read`) is refused while the value is being modified,
// exclusive access (`write`) while it is in use at all, and on a `Maker` cell both are refused on
// any other thread. A handle must not outlive every copy of its cell.
template <class T, CellThreads Threads = CellThreads::Any>
class BusyCell {
  struct AnyThread {
    bool here() const noexcept { return true; }
  };
  struct MakerThread {
    std::thread::id id = std::this_thread::get_id();
    bool here() const noexcept { return id == std::this_thread::get_id(); }
  };
  struct Slot {
    template <class... Args>
    explicit Slot(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
    int readers = 0;
    bool writing = false;
    uint64_t writes = 0;  // write handles granted so far
    [[no_unique_address]] std::conditional_t<Threads == CellThreads::Maker, MakerThread, AnyThread>
        thread;
  };

  // Access for as long as the handle lives; an empty handle (false) was refused. Moving a handle
  // hands its access over.
  template <bool Exclusive>
  class Handle {
   public:
    using Value = std::conditional_t<Exclusive, T, const T>;

    Handle(Handle&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
      if (!slot_) return;
      if constexpr (Exclusive) {
        slot_->writing = false;
      } else {
        --slot_->readers;
      }
    }
    explicit operator bool() const noexcept { return slot_ != nullptr; }
    Value& operator*() const noexcept { return slot_->value; }
    Value* operator->() const noexcept { return &slot_->value; }

   private:
    friend class BusyCell;
    explicit Handle(Slot& slot) noexcept : slot_(grant(slot)) {}
    static Slot* grant(Slot& slot) noexcept {
      if (slot.writing || !slot.thread.here()) return nullptr;
      if constexpr (Exclusive) {
        if (slot.readers > 0) return nullptr;
        slot.writing = true;
        ++slot.writes;
      } else {
        ++slot.readers;
      }
      return &slot;
    }

    Slot* slot_;
  };

 public:
  using Read = Handle<false>;
  using Write = Handle<true>;

  explicit BusyCell(T value) : slot_(std::make_shared<Slot>(std::in_place, std::move(value))) {}
  // The value made in place, for a type that cannot move.
  template <class... Args>
  explicit BusyCell(std::in_place_t, Args&&... args)
      : slot_(std::make_shared<Slot>(std::in_place, std::forward<Args>(args)...)) {}

  // Check the handle before use: `if (auto state = cell.write()) state->...`.
  Read read() const { return Read(*slot_); }
  Write write() const { return Write(*slot_); }

  bool in_use() const noexcept { return slot_->writing || slot_->readers > 0; }
  bool being_modified() const noexcept { return slot_->writing; }
  // Copies of this cell alive, this one included.
  long handles() const noexcept { return slot_.use_count(); }
  // Write handles granted so far: a caller that saw n can tell whether anyone else wrote since.
  uint64_t write_count() const noexcept { return slot_->writes; }
  bool shares_with(const BusyCell& other) const noexcept { return slot_ == other.slot_; }

 private:
  std::shared_ptr<Slot> slot_;
};

}  // namespace weftline_core
