/*
 * Checks how panel replies are folded together, which part of a framed rectangle counts as opaque,
 * and how theme overrides nest. One helper turns a kind into a real reply, so a table of kind
 * triples can drive Reply::combined, and a second test looks at what the winning reply carries.
 * The theme test relies on one current theme that nested calls replace and put back, even when the
 * inner callback throws.
 */
#include "weftline/panel.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "weftline/theme.hpp"

namespace weftline {
namespace {

using weftline_core::Rect;
using Kind = Reply::Kind;

class StubPanel final : public Panel {
 public:
  Rect rect() const override { return {}; }
  void draw(weftline_core::Pixmap&, const weftline_core::Transform&) override {}
  weftline_core::CursorShape cursor(float, float) const override {
    return weftline_core::CursorShape::Arrow;
  }
  Reply input(const weftline_core::RawEvent&, EditorState&) override { return {}; }
};

// Push and Replace each get a fresh StubPanel, since the reply takes ownership of the pointer. The
// switch has no default, which lets a compiler warn when a new Kind is left out.
Reply make(Kind kind) {
  switch (kind) {
    case Kind::Nothing:
      return Reply::nothing();
    case Kind::Redraw:
      return Reply::redraw();
    case Kind::Damage:
      return Reply::damage({{1, 2, 3, 4}});
    case Kind::Close:
      return Reply::close();
    case Kind::Push:
      return Reply::push(std::make_unique<StubPanel>());
    case Kind::Replace:
      return Reply::replace(std::make_unique<StubPanel>());
  }
  return {};
}

// Redraw and Damage appear in both orders and give Redraw each time, so strength decides there and
// not position.
TEST(Reply, CombiningKeepsTheStrongerReply) {
  struct Case {
    Kind first, second, expected;
  };
  const Case cases[] = {
      {Kind::Nothing, Kind::Close, Kind::Close},    {Kind::Push, Kind::Close, Kind::Push},
      {Kind::Close, Kind::Damage, Kind::Close},     {Kind::Redraw, Kind::Damage, Kind::Redraw},
      {Kind::Damage, Kind::Redraw, Kind::Redraw},   {Kind::Redraw, Kind::Nothing, Kind::Redraw},
      {Kind::Damage, Kind::Replace, Kind::Replace}, {Kind::Nothing, Kind::Nothing, Kind::Nothing},
  };
  for (const Case& c : cases) {
    Reply r = Reply::combined(make(c.first), make(c.second));
    EXPECT_EQ(r.kind(), c.expected) << int(c.first) << " then " << int(c.second);
  }
}

TEST(Reply, DamagesAddUpInOrderAndPanelsTravelWithTheWinner) {
  Reply both = Reply::combined(Reply::damage({{0, 0, 1, 1}}), Reply::damage({{5, 5, 2, 2}}));
  ASSERT_EQ(both.kind(), Kind::Damage);
  ASSERT_EQ(both.rects().size(), 2u);
  EXPECT_EQ(both.rects()[0], (Rect{0, 0, 1, 1}));
  EXPECT_EQ(both.rects()[1], (Rect{5, 5, 2, 2}));

  // Both replies carry a panel, so whichever wins must still hand over a non-null one.
  Reply pushed = Reply::combined(make(Kind::Push), make(Kind::Replace));
  EXPECT_NE(pushed.take_panel(), nullptr);
}

// Three units go from each side: 10 + 3 = 13, 100 - 6 = 94 and 50 - 6 = 44. A side of 6 leaves 0,
// which gives nullopt and not an empty rectangle.
TEST(Panel, FramedOpaqueLeavesTheCornersOut) {
  EXPECT_EQ(framed_opaque({10, 10, 100, 50}), (Rect{13, 13, 94, 44}));
  EXPECT_EQ(framed_opaque({0, 0, 6, 50}), std::nullopt);
  EXPECT_EQ(framed_opaque({0, 0, 50, 6}), std::nullopt);
}

TEST(Theme, WithNestsAndRestoresAfterAThrow) {
  const Theme defaults;
  Theme red;
  red.colours[0] = {255, 0, 0, 255};
  Theme blue;
  blue.colours[0] = {0, 0, 255, 255};

  EXPECT_EQ(theme::current(), defaults);
  theme::with(red, [&] {
    EXPECT_EQ(theme::current(), red);
    // EXPECT_THROW catches the exception inside the outer callback, so the next check runs while
    // red should still be in force.
    EXPECT_THROW(theme::with(blue, [] { throw std::runtime_error("render failed"); }),
                 std::runtime_error);
    EXPECT_EQ(theme::current(), red);
  });
  EXPECT_EQ(theme::current(), defaults);
  EXPECT_EQ(defaults[ThemeColour::Selected], weftline_core::rgb8(226, 38, 46, 150.0f / 255.0f));
}

}  // namespace
}  // namespace weftline
