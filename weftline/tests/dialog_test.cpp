/*
 * Feeds hand-made input events to the confirmation and save-as dialogs and checks the reply to
 * each one. A dialog does not close itself: the reply tells its caller to close, redraw or open a
 * panel, so a test can go on using the same dialog after a Close. The callbacks write into the
 * fixture, where the tests count confirmations and read back saved names. The last test renders
 * both dialogs and looks at pixels.
 */
#include "weftline/dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "panel_pictures.hpp"
#include "weftline/list.hpp"

namespace weftline {
namespace {

using weftline_core::Key;
using weftline_core::RawEvent;
using weftline_core::Rect;
using Kind = Reply::Kind;

RawEvent key(std::string_view name, bool pressed = true) {
  return RawEvent::key_named(0, name, pressed);
}
float cx(const Rect& r) { return r.x + r.w / 2; }
float cy(const Rect& r) { return r.y + r.h / 2; }

class DialogTest : public ::testing::Test {
 protected:
  editor_fixture::Linked linked = editor_fixture::link();
  // Must stay after linked: members are initialised in declaration order, and this initialiser
  // moves linked.ui out. What is left of linked is destroyed after state.
  EditorState state{editor_fixture::LAYOUT, editor_fixture::SPECS, editor_fixture::bindings(),
                    std::move(linked.ui)};
  int confirmed = 0;

  Confirm confirm() {
    return Confirm({100, 100, 300, 84}, "Delete “Warm Pad”?", "Delete", [this](EditorState&) {
      ++confirmed;
      return Reply::close();
    });
  }
};

TEST_F(DialogTest, ButtonsStandAtTheBottomRight) {
  // A margin of 10 puts the primary button's right edge at 390 (400 - 10) and its lower edge at
  // 210 (220 - 10). Cancel ends at 312, 6 units before the primary button at 318, so x 315 hits
  // neither. The point 389, 209 is one unit inside the primary button's far corner.
  const DialogButtons b = DialogButtons::of({100, 100, 300, 120});
  EXPECT_EQ(b.primary, (Rect{318, 188, 72, 22}));
  EXPECT_EQ(b.cancel, (Rect{240, 188, 72, 22}));
  EXPECT_EQ(b.at(250, 200), DialogButton::Cancel);
  EXPECT_EQ(b.at(315, 200), DialogButton::None) << "the gap between them";
  EXPECT_EQ(b.at(389, 209), DialogButton::Primary);
}

TEST_F(DialogTest, ConfirmAnswersItsButtonsAndEnter) {
  Confirm dialog = confirm();
  const DialogButtons b = DialogButtons::of(dialog.rect());
  EXPECT_EQ(dialog.input(key("Enter"), state).kind(), Kind::Close);
  EXPECT_EQ(confirmed, 1) << "Enter confirms";
  EXPECT_EQ(dialog.input(key("Enter", false), state).kind(), Kind::Nothing);
  EXPECT_EQ(dialog.input(key("Escape"), state).kind(), Kind::Nothing)
      << "Escape is the view's: it closes the top panel";
  EXPECT_EQ(dialog.input(RawEvent::press(0, cx(b.cancel), cy(b.cancel)), state).kind(),
            Kind::Close);
  EXPECT_EQ(confirmed, 1) << "Cancel confirms nothing";
  EXPECT_EQ(dialog.input(RawEvent::press(0, 110, 110), state).kind(), Kind::Redraw);
  EXPECT_EQ(dialog.input(RawEvent::press(0, cx(b.primary), cy(b.primary)), state).kind(),
            Kind::Close);
  EXPECT_EQ(confirmed, 2);

  // Hover replies name just the rectangles that change: Cancel when the pointer enters it, nothing
  // while it moves within that button, and both when it crosses over. Without the old button in
  // the reply, its hover look would stay on screen.
  Reply hover = dialog.input(RawEvent::move(0, cx(b.cancel), cy(b.cancel)), state);
  EXPECT_EQ(hover.rects(), std::vector<Rect>{b.cancel});
  EXPECT_EQ(dialog.input(RawEvent::move(0, cx(b.cancel) + 1, cy(b.cancel)), state).kind(),
            Kind::Nothing);
  Reply across = dialog.input(RawEvent::move(0, cx(b.primary), cy(b.primary)), state);
  EXPECT_EQ(across.rects(), (std::vector<Rect>{b.cancel, b.primary}));
  EXPECT_EQ(dialog.hovered_button(), DialogButton::Primary);
  EXPECT_EQ(dialog.cursor(cx(b.primary), cy(b.primary)), weftline_core::CursorShape::Hand);
  EXPECT_EQ(dialog.cursor(110, 110), weftline_core::CursorShape::Arrow);
}

class SaveAsTest : public DialogTest {
 protected:
  std::vector<std::pair<std::string, std::optional<std::string>>> saves;

  // Rejects names without a letter, as a store would reject an empty name.
  SaveAs dialog(std::vector<std::string> folders = {}, std::optional<std::string> folder = {},
                Rect at = {200, 150, 320, 100}) {
    return SaveAs(at, "Warm Pad", std::move(folders), std::move(folder), 842, 448,
                  [this](const std::string& name, const std::optional<std::string>& f,
                         EditorState&) -> SaveAs::Outcome {
                    // Recorded before the name is judged, so rejected attempts count as well: two
                    // rejections and one success make three entries.
                    saves.emplace_back(name, f);
                    // An empty name and one made of spaces both give npos and are rejected; a
                    // single other character is enough to pass.
                    if (name.find_first_not_of(' ') == std::string::npos) {
                      return weftline_model::error("A preset needs a name");
                    }
                    return Reply::close();
                  });
  }
  static RawEvent typed(char32_t c) {
    RawEvent e = RawEvent::key_named(0, "x", true);
    e.key = Key::character(c);
    return e;
  }
};

TEST_F(SaveAsTest, ARejectedNameKeepsTheDialogOpenWithTheMessage) {
  SaveAs d = dialog();
  EXPECT_TRUE(d.takes_text());
  // The name starts out selected, so this space replaces Warm Pad and Enter submits one space. A
  // rejection leaves the text as it is: the next space makes two, and Bass typed after them gives
  // the third save its name.
  d.input(typed(' '), state);
  EXPECT_EQ(d.input(key("Enter"), state).kind(), Kind::Redraw);
  EXPECT_EQ(d.error(), "A preset needs a name");
  d.input(typed(' '), state);
  const DialogButtons b = DialogButtons::of(d.rect());
  EXPECT_EQ(d.input(RawEvent::press(0, cx(b.primary), cy(b.primary)), state).kind(), Kind::Redraw);
  EXPECT_EQ(d.error(), "A preset needs a name") << "the message stays until a save succeeds";
  for (char32_t c : {U'B', U'a', U's', U's'}) d.input(typed(c), state);
  EXPECT_EQ(d.input(RawEvent::press(0, cx(b.primary), cy(b.primary)), state).kind(), Kind::Close);
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].first, " ");
  EXPECT_EQ(saves[2].first, "  Bass") << "the name goes as typed; the callback trims";
  EXPECT_EQ(saves[2].second, std::nullopt);
  EXPECT_EQ(d.input(RawEvent::press(0, cx(b.cancel), cy(b.cancel)), state).kind(), Kind::Close);
  EXPECT_EQ(saves.size(), 3u);
}

TEST_F(SaveAsTest, NameFieldTakesPressesKeysAndDrags) {
  SaveAs d = dialog();
  const Rect field = d.name_field().rect();
  EXPECT_EQ(field, (Rect{262, 160, 248, 20}));
  // A press one unit inside the left edge puts the caret before the first letter. Dragging to the
  // right edge selects up to caret 8, the length of Warm Pad, so the X typed after the release
  // replaces the whole name.
  EXPECT_EQ(d.input(RawEvent::press(0, field.x + 1, cy(field)), state).kind(), Kind::Redraw);
  EXPECT_EQ(d.name_field().caret(), 0u);
  Reply drag = d.input(RawEvent::move(0, field.x + field.w - 1, cy(field)), state);
  EXPECT_EQ(drag.kind(), Kind::Damage);
  EXPECT_EQ(d.name_field().caret(), 8u);
  d.input(RawEvent::release(0, field.x + field.w - 1, cy(field)), state);
  d.input(typed('X'), state);
  EXPECT_EQ(d.name_field().text(), "X");
  EXPECT_EQ(d.input(RawEvent::press(0, 205, 155), state).kind(), Kind::Redraw) << "elsewhere";
}

TEST_F(SaveAsTest, TheFolderListSetsTheFolder) {
  SaveAs empty = dialog();
  auto only = empty.folder_list();
  EXPECT_EQ(dynamic_cast<List&>(*only).items(), std::vector<std::string>{"Uncategorised"});

  SaveAs d = dialog({"Bass", "Leads", "Pads"}, "Leads");
  const Rect field = d.folder_field();
  Reply opened = d.input(RawEvent::press(0, cx(field), cy(field)), state);
  ASSERT_EQ(opened.kind(), Kind::Push);
  auto panel = opened.take_panel();
  auto& list = dynamic_cast<List&>(*panel);
  EXPECT_EQ(list.items(), (std::vector<std::string>{"Uncategorised", "Bass", "Leads", "Pads"}));
  // Row 0 stands for no folder, which shifts the folders down by one: Leads has index 1 in the
  // vector and row 2 here.
  EXPECT_EQ(list.chosen(), 2u);
  EXPECT_EQ(list.rect(), (Rect{field.x, field.y + field.h + 1, field.w, 4 * 18 + 6}));
  const Rect bass = list.row(1);
  list.input(RawEvent::press(0, cx(bass), cy(bass)), state);
  EXPECT_EQ(list.input(RawEvent::release(0, cx(bass), cy(bass)), state).kind(), Kind::Close);
  EXPECT_EQ(d.folder(), "Bass");
  const Rect top = list.row(0);
  list.input(RawEvent::press(0, cx(top), cy(top)), state);
  list.input(RawEvent::release(0, cx(top), cy(top)), state);
  EXPECT_EQ(d.folder(), std::nullopt);

  d.input(key("Enter"), state);
  EXPECT_EQ(saves.back().second, std::nullopt);

  SaveAs low =
      dialog({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, "Nowhere", {200, 330, 320, 100});
  auto above = low.folder_list();
  const Rect f = low.folder_field();
  // Ten folders and the top level would need 11 * 18 + 6 = 204 units; the cap of eight rows gives
  // 150, ending one unit above the field.
  EXPECT_EQ(above->rect(), (Rect{f.x, f.y - 1 - (8 * 18 + 6), f.w, 8 * 18 + 6}))
      << "eight rows at most, above the field when there is no room below";
  EXPECT_EQ(dynamic_cast<List&>(*above).chosen(), 0u) << "an unknown folder chooses the top level";
}

TEST_F(SaveAsTest, DialogsDraw) {
  for (float scale : {1.0f, 2.0f}) {
    SaveAs d = dialog({"Bass"}, "Bass", {10, 10, 320, 100});
    d.input(key("End"), state);
    d.input(typed(' '), state);
    d.input(key("Home", false), state);
    d.input(key("Home"), state);
    // Warm Pad has eight characters and the typed space makes nine, so nine Deletes from the start
    // leave an empty name for Enter to submit.
    for (int i = 0; i < 9; ++i) d.input(key("Delete"), state);
    d.input(key("Enter"), state);  // rejected: the message shows
    auto pic = panel_pictures::render(d, 340, 120, scale);
    pic.keep("save_as");
    const DialogButtons b = DialogButtons::of(d.rect());
    // The area runs from x 20 to 146, 24 units short of Cancel at 170, so the buttons' pixels
    // cannot pass for the message.
    EXPECT_TRUE(pic.touched({20, b.cancel.y, b.cancel.x - 24 - 20, b.cancel.h}))
        << "the message on the button row";
    const uint32_t save = pic.at(b.primary.x + 4, cy(b.primary));
    EXPECT_GT(weftline_core::pixel_red(save), weftline_core::pixel_green(save) + 40);

    Confirm c({10, 10, 300, 84}, "Delete “Warm Pad”?", "Delete", nullptr);
    auto confirm_pic = panel_pictures::render(c, 320, 104, scale);
    confirm_pic.keep("confirm");
    EXPECT_TRUE(confirm_pic.touched({20, 20, 150, 18}));
    EXPECT_FALSE(confirm_pic.touched({0, 0, 320, 9.5f}));
  }
}

}  // namespace
}  // namespace weftline
