// A reference-counted, single-threaded cell whose access is checked at run time: a nested call
// that finds the value in use is refused instead of touching it twice.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace weftline {

template <class T>
class SharedCell {
  struct Slot {
    T value;
    int readers = 0;
    bool writing = false;
    uint64_t writes = 0;  // write handles granted so far
  };

 public:
  explicit SharedCell(T value) : slot_(std::make_shared<Slot>(Slot{std::move(value)})) {}

  // Shared access; refused while the value is being modified.
  class Read {
   public:
    explicit Read(Slot& slot) : slot_(slot.writing ? nullptr : &slot) {
      if (slot_) ++slot_->readers;
    }
    ~Read() {
      if (slot_) --slot_->readers;
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    explicit operator bool() const noexcept { return slot_ != nullptr; }
    const T& operator*() const noexcept { return slot_->value; }
    const T* operator->() const noexcept { return &slot_->value; }

   private:
    Slot* slot_;
  };

  // Exclusive access; refused while the value is in use at all.
  class Write {
   public:
    explicit Write(Slot& slot) : slot_(slot.writing || slot.readers > 0 ? nullptr : &slot) {
      if (slot_) {
        slot_->writing = true;
        ++slot_->writes;
      }
    }
    ~Write() {
      if (slot_) slot_->writing = false;
    }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    explicit operator bool() const noexcept { return slot_ != nullptr; }
    T& operator*() const noexcept { return slot_->value; }
    T* operator->() const noexcept { return &slot_->value; }

   private:
    Slot* slot_;
  };

  // Check the result before use: `if (auto state = cell.write()) state->...`.
  Read read() const { return Read(*slot_); }
  Write write() const { return Write(*slot_); }

  bool in_use() const noexcept { return slot_->writing || slot_->readers > 0; }
  bool being_modified() const noexcept { return slot_->writing; }
  long handles() const noexcept { return slot_.use_count(); }
  // Write handles granted so far: a reader that saw n can tell whether anyone else wrote since.
  uint64_t write_count() const noexcept { return slot_->writes; }

 private:
  std::shared_ptr<Slot> slot_;
};

}  // namespace weftline
