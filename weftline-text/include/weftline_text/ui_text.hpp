// The editor's face and glyph cache: one of each per UI thread, created together on first use
// and shared by handle between the view, its panels and menus.
#pragma once

#include <memory>
#include <thread>

#include "weftline_text/face.hpp"
#include "weftline_text/text.hpp"

namespace weftline_text {

// A shared handle on one thread's Text. Measuring and drawing may add glyphs to the cache, so a
// caller holds the Text exclusively for the length of its calls through a lease; a second lease
// while one is out (a call reached from inside another) or from another thread is refused.
class TextHandle {
  struct Cell {
    Text text;
    bool busy = false;
    std::thread::id owner = std::this_thread::get_id();
  };

 public:
  // Exclusive use of the Text until the lease is dropped; an empty lease (false) was refused.
  class Lease {
   public:
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (cell_) cell_->busy = false;
    }
    explicit operator bool() const noexcept { return cell_ != nullptr; }
    Text& operator*() const noexcept { return cell_->text; }
    Text* operator->() const noexcept { return &cell_->text; }

   private:
    friend class TextHandle;
    Lease() = default;
    explicit Lease(std::shared_ptr<Cell> cell) noexcept : cell_(std::move(cell)) {}
    std::shared_ptr<Cell> cell_;
  };

  // A new, empty Text owned by the calling thread.
  TextHandle() : cell_(std::make_shared<Cell>()) {}

  // The lease, or an empty one while another lease is out or when called from another thread.
  Lease try_borrow() const;

  bool shares_with(const TextHandle& other) const noexcept { return cell_ == other.cell_; }

 private:
  std::shared_ptr<Cell> cell_;
};

// What a thread's text users share.
struct UiText {
  std::shared_ptr<const Face> face;  // JOST_MEDIUM, face id 0
  TextHandle text;
};

// This thread's face and Text, built on the first call.
UiText ui_text();

}  // namespace weftline_text
