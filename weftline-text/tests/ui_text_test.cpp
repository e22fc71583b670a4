// The per-thread face and Text: shared on one thread, separate on another, held by one caller at
// a time.
#include "weftline_text/ui_text.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "weftline_text/jost_medium.hpp"

namespace {

using weftline_text::ui_text;

TEST(UiText, OneFaceAndTextPerThread) {
  const auto a = ui_text();
  const auto b = ui_text();
  ASSERT_TRUE(a.face);
  EXPECT_EQ(a.face, b.face);
  EXPECT_TRUE(a.text.shares_with(b.text));
  EXPECT_EQ(a.face->id(), 0u);
  EXPECT_EQ(a.face->units_per_em(), 1000);

  weftline_text::UiText other;
  bool borrowed_there = true;
  std::thread([&] {
    other = ui_text();
    borrowed_there = bool(a.text.try_borrow());
  }).join();
  EXPECT_NE(other.face, a.face);
  EXPECT_FALSE(other.text.shares_with(a.text));
  EXPECT_FALSE(borrowed_there);  // this thread's Text refuses another thread
}

TEST(UiText, HeldByOneCallerAtATime) {
  const auto ui = ui_text();
  {
    auto lease = ui.text.try_borrow();
    ASSERT_TRUE(lease);
    EXPECT_FALSE(ui_text().text.try_borrow());  // busy: a call reached from inside another
    EXPECT_GT(lease->width(*ui.face, "Poly-Zorbel", 11.0f, 1.0f), 0.0f);
    auto moved = std::move(lease);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(ui.text.try_borrow());
  }
  EXPECT_TRUE(ui.text.try_borrow());
}

}  // namespace
