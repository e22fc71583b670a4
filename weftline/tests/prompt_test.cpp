/*
 * Checks the text field that prompt::over() opens on top of a control: where it lies for a given
 * anchor, and that Enter passes its text to the owner's callback, whose reply comes back from
 * input().
 */
#include "weftline/prompt.hpp"

#include <gtest/gtest.h>

#include "editor_fixture.hpp"

namespace weftline {
namespace {

using weftline_core::Rect;

TEST(Prompt, OpensOverItsAnchorInsideTheEditor) {
  struct Case {
    const char* what;
    Rect anchor;
    Rect expected;
  };
  // The field is 20 high and at least 60 wide, centred on its anchor: an anchor 20 wide at x 100
  // gives 110 - 60 / 2 = 80. At the edges it ends 2 units inside the 842 x 448 editor, so x 800
  // becomes 842 - 2 - 100 = 740.
  const Case cases[] = {
      {"a browser entry", {100, 100, 180, 18}, {100, 99, 180, 20}},
      {"a narrow anchor gets room", {100, 100, 20, 18}, {80, 99, 60, 20}},
      {"kept inside at the bottom right", {800, 440, 100, 18}, {740, 426, 100, 20}},
  };
  for (const Case& c : cases) {
    auto field = prompt::over(c.anchor, "Warm Pad", 842, 448, nullptr);
    EXPECT_EQ(field->rect(), c.expected) << c.what;
  }
}

TEST(Prompt, EnterHandsTheNameToTheOwner) {
  editor_fixture::Linked linked = editor_fixture::link();
  EditorState state{editor_fixture::LAYOUT, editor_fixture::SPECS, editor_fixture::bindings(),
                    std::move(linked.ui)};
  std::string named;
  auto field = prompt::over({100, 100, 180, 18}, "Warm Pad", 842, 448,
                            [&](const std::string& text, EditorState&) {
                              named = text;
                              return Reply::close();
                            });
  EXPECT_TRUE(field->takes_text());
  EXPECT_EQ(field->anchor(), 0u) << "the whole name starts selected";
  auto key = weftline_core::RawEvent::key_named(0, "Enter", true);
  EXPECT_EQ(field->input(key, state).kind(), Reply::Kind::Close);
  EXPECT_EQ(named, "Warm Pad");
}

}  // namespace
}  // namespace weftline
