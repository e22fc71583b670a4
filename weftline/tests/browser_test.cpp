/*
 * Drives a PresetBrowser by raw events against a small preset store and checks its lists, the
 * replies it gives and what it did to the session and the store. There is no view here, so a test
 * plays its part: it takes the panel out of a Push or Replace reply and feeds that panel itself.
 * Changes made by such a panel, or straight in the store, reach the lists when update is called,
 * which is why several tests call it before they read or click again. Positions are taken from the
 * layout of the browser under test.
 */
#include "weftline/browser.hpp"

#include <gtest/gtest.h>

#include "panel_pictures.hpp"
#include "preset_fixture.hpp"
#include "weftline/dialog.hpp"
#include "weftline_presets/library.hpp"

namespace weftline {
namespace {

using preset_fixture::FACTORY;
using weftline_core::RawEvent;
using weftline_core::Rect;
using weftline_presets::IoEvent;
using weftline_presets::is_library;
using weftline_presets::Place;
using weftline_presets::PresetIo;
using weftline_presets::PresetPath;
using Kind = Reply::Kind;

float cx(const Rect& r) { return r.x + r.w / 2; }
float cy(const Rect& r) { return r.y + r.h / 2; }

// Records what the browser asks of the file service.
class FakeIo final : public PresetIo {
 public:
  // The flag is the answer to can_share, which decides whether the footer has a Share button.
  explicit FakeIo(bool share) : share_(share) {}
  void export_file(std::string_view name, std::string_view text) override {
    // The views are copied into strings, so a test can read them after the caller's text is gone.
    exports.emplace_back(name, text);
  }
  // Counts the request and does nothing else: no Imported event follows.
  void import_file() override { ++imports; }
  bool can_share() const override { return share_; }
  std::optional<IoEvent> take_event() override { return std::nullopt; }

  std::vector<std::pair<std::string, std::string>> exports;
  int imports = 0;

 private:
  bool share_;
};

// Each test starts from the same store: Solo at the top level, Kick and Snare in Drums, and Keys
// empty. Row numbers and expected lists below depend on this, so another preset here changes many
// of them.
class BrowserTest : public preset_fixture::PresetTest {
 protected:
  BrowserTest() {
    put(std::nullopt, "Solo", 0.4f);
    put("Drums", "Kick", 0.5f);
    put("Drums", "Snare", 0.6f);
    // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(store().add_folder("Keys"));
  }

  std::unique_ptr<PresetBrowser> open() {
    // The area the editor gives it in a window of 842 x 448: (842 - 520) / 2 is 161 and (448 -
    // 320) / 2 is 64. The rectangles expected of dialogs further down are worked out from these
    // four numbers.
    return std::make_unique<PresetBrowser>(Rect{161, 64, 520, 320}, state);
  }
  Reply click(PresetBrowser& b, float x, float y) {
    // The move comes first so that the row is hovered when the press arrives, as with a real
    // pointer.
    b.input(RawEvent::move(0, x, y), state);
    Reply pressed = b.input(RawEvent::press(0, x, y), state);
    // A press that already opens or closes something ends the click, since its reply would be lost
    // behind that of the release.
    if (pressed.opens_or_closes()) return pressed;
    return b.input(RawEvent::release(0, x, y), state);
  }
  // Labels are matched whole, so a place needs its three leading spaces: "   Drums", not "Drums".
  // An unknown label fails the test and returns an index one past the last row.
  std::size_t place_row(const PresetBrowser& b, const std::string& label) {
    const auto& items = b.places().list().items();
    const auto it = std::find(items.begin(), items.end(), label);
    EXPECT_NE(it, items.end()) << label;
    return static_cast<std::size_t>(it - items.begin());
  }
  std::size_t preset_row(const PresetBrowser& b, const std::string& label) {
    const auto& items = b.entries().list().items();
    const auto it = std::find(items.begin(), items.end(), label);
    EXPECT_NE(it, items.end()) << label;
    return static_cast<std::size_t>(it - items.begin());
  }
  Reply click_place(PresetBrowser& b, const std::string& label) {
    const Rect r = b.places().list().row(place_row(b, label));
    // Aims 20 units in from the left, well away from the menu mark near the right end of the row.
    return click(b, r.x + 20, cy(r));
  }
  Reply click_preset(PresetBrowser& b, const std::string& label) {
    const Rect r = b.entries().list().row(preset_row(b, label));
    return click(b, r.x + 20, cy(r));
  }
  // Hovers a row and presses its menu mark; the menu that opens.
  PanelPtr menu_of(PresetBrowser& b, const Rect& row) {
    // The mark is hit 10 units in from the right edge. The hover has to come first and at the same
    // point.
    b.input(RawEvent::move(0, row.x + row.w - 10, cy(row)), state);
    Reply r = b.input(RawEvent::press(0, row.x + row.w - 10, cy(row)), state);
    EXPECT_EQ(r.kind(), Kind::Push);
    return r.take_panel();
  }
  // Picks a menu entry by its text; the reply of the pick.
  Reply pick(Panel& menu, const std::string& item) {
    // A cast to a reference throws when the panel is no List, so a wrong panel fails the test here
    // instead of being read as one.
    auto& list = dynamic_cast<List&>(menu);
    const auto& items = list.items();
    const auto i =
        static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    EXPECT_LT(i, items.size()) << item;
    const Rect r = list.row(i);
    // The reply to the press is dropped; it is the release that picks.
    list.input(RawEvent::press(0, cx(r), cy(r)), state);
    return list.input(RawEvent::release(0, cx(r), cy(r)), state);
  }
  // One key a character (a UTF-8 sequence).
  void type(Panel& panel, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      // Bytes of the form 10xxxxxx continue a character and stay with the byte before them: "Ä" is
      // C3 84 and goes out as one key of two bytes, "s" as one key of one byte.
      std::size_t n = 1;
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
      panel.input(RawEvent::key_named(0, std::string(text.substr(i, n)), true), state);
      i += n;
    }
  }
  Reply enter(Panel& panel) { return panel.input(RawEvent::key_named(0, "Enter", true), state); }
  std::vector<std::string> footer_labels(const PresetBrowser& b) { return b.footer().labels(); }
  Reply press_footer(PresetBrowser& b, const std::string& label) {
    const std::vector<std::string>& labels = b.footer().labels();
    const auto i =
        static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label) - labels.begin());
    EXPECT_LT(i, labels.size()) << label;
    // Buttons and labels run in the same order, so the index of one serves for the other.
    const Rect button = b.footer().layout().buttons[i];
    // Footer buttons act on the press, so no release is sent.
    return b.input(RawEvent::press(0, cx(button), cy(button)), state);
  }
};

TEST_F(BrowserTest, PlacesAndEntriesComeInStoreAndFactoryOrder) {
  auto b = open();
  // Headings stand flush left and places are indented by three spaces. The top level shows as
  // Uncategorised ahead of the folders, and the row that makes a folder comes last.
  EXPECT_EQ(b->places().list().items(),
            (std::vector<std::string>{"FACTORY", "   Bass", "   Pad", "USER", "   Uncategorised",
                                      "   Drums", "   Keys", "   + New Folder"}));
  EXPECT_EQ(b->places().selected(), Place::factory("Bass")) << "nothing loaded: the first category";
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Deep", "Round"}));

  // The flat list behind the search: factory categories first, then the user's top level, then the
  // folders. Kick is therefore entry 4, after three factory presets and Solo.
  const std::vector<BrowserEntry> all = all_entries(FACTORY, store().tree());
  std::vector<std::string> names;
  for (const auto& e : all) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Deep", "Round", "Wide", "Solo", "Kick", "Snare"}));
  EXPECT_EQ(all[4].place, Place::user("Drums"));

  // Without factory presets there is no first category to fall back on, so the browser opens on
  // the user's top level.
  const std::vector<PlaceRow> no_factory = place_rows({}, store().tree());
  EXPECT_EQ(place_label(no_factory.front()), "USER") << "no FACTORY heading without presets";
  EXPECT_EQ(opening_place(std::nullopt, std::nullopt, {}, no_factory), Place::user());
}

TEST_F(BrowserTest, OpensOnTheCurrentPresetsPlace) {
  const std::vector<BrowserEntry> all = all_entries(FACTORY, store().tree());
  const std::vector<PlaceRow> rows = place_rows(FACTORY, store().tree());
  // The place and name the session holds, and the place the browser should open on for them.
  struct Case {
    std::optional<Place> place;
    std::optional<std::string> name;
    Place opens;
  };
  // The place is tried first, then the name among all entries, then the first category. In the
  // last case Gone is no longer a row, so Kick is looked up by name and found in Drums.
  const Case cases[] = {
      {Place::user("Drums"), "Kick", Place::user("Drums")},
      {std::nullopt, "Wide", Place::factory("Pad")},        // imported: found by name
      {std::nullopt, "Unknown", Place::factory("Bass")},    // Random or Init
      {Place::user("Gone"), "Kick", Place::user("Drums")},  // its folder was deleted outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opening_place(c.place, c.name, all, rows), c.opens) << c.name.value_or("");
  }

  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Snare"));
  auto b = open();
  EXPECT_EQ(b->places().selected(), Place::user("Drums"));
  // Drums lists Kick at 0 and Snare at 1.
  EXPECT_EQ(b->entries().list().chosen(), std::optional<std::size_t>(1)) << "Snare is chosen";
  EXPECT_EQ(b->places().list().chosen(), std::optional<std::size_t>(place_row(*b, "   Drums")));
}

TEST_F(BrowserTest, SearchListsMatchesFromEveryPlaceWithWhereTheyLive) {
  // A second name containing "oun", in a user folder, so that the matches span factory and user
  // places.
  put("Keys", "Roundabout", 0.7f);
  auto b = open();
  // The spaces around the text and its capitals are ignored, and a match may lie in the middle of
  // a name, as in Round.
  type(*b, " OUN ");
  EXPECT_EQ(b->entries().list().items(),
            (std::vector<std::string>{"Round  ·  Factory · Bass", "Roundabout  ·  User · Keys"}));
  // Five keys, because the field keeps the two spaces even though the search ignores them.
  for (int i = 0; i < 5; ++i) b->input(RawEvent::key_named(0, "Backspace", true), state);
  EXPECT_EQ(b->entries().search().text(), "");
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Deep", "Round"}))
      << "an empty search shows the selected place again";

  // Names alone are searched: Kick stays out although its folder, Drums, has an s in it.
  type(*b, "s");
  EXPECT_EQ(b->entries().list().items(),
            (std::vector<std::string>{"Solo  ·  User · Uncategorised", "Snare  ·  User · Drums"}));
  EXPECT_EQ(click_place(*b, "   Drums").kind(), Kind::Redraw);
  EXPECT_EQ(b->entries().search().text(), "") << "picking a place ends the search";
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Kick", "Snare"}));
  // The reply is a redraw as for a place, so the selection is what tells the two apart.
  EXPECT_EQ(click_place(*b, "USER").kind(), Kind::Redraw);
  EXPECT_EQ(b->places().selected(), Place::user("Drums")) << "a heading is no place";
}

TEST_F(BrowserTest, SearchIgnoresCaseBeyondAscii) {
  // Both names need case folding outside ASCII, one in Latin letters with umlauts and one in Greek
  // with an accent.
  put("Keys", "Ärger Öl", 0.7f);
  put("Keys", "Σπίτι", 0.7f);
  auto b = open();
  // The first two find the same preset by its first and its second word, the third finds the other
  // by its beginning.
  for (const char* typed : {"ÄRGER", "öl", "ΣΠΊ"}) {
    type(*b, typed);
    EXPECT_EQ(b->entries().list().items().size(), 1u) << typed;
    // Runs until the field is empty instead of counting keys, since the searches differ in length
    // and each must start from nothing.
    while (!b->entries().search().text().empty())
      b->input(RawEvent::key_named(0, "Backspace", true), state);
  }
}

TEST_F(BrowserTest, TheNamedKeysWalkThePresetsAndEnterLoads) {
  put("Keys", "Roundabout", 0.7f);
  auto b = open();
  type(*b, "oun");
  // With two rows the walk can be followed: End goes to row 1, Home to row 0 and ArrowDown back to
  // row 1, which is Roundabout. Fewer rows would make the later checks meaningless.
  ASSERT_EQ(b->entries().list().items().size(), 2u);
  for (const char* key : {"End", "Home", "ArrowDown"}) {
    b->input(RawEvent::key_named(0, key, true), state);
  }
  EXPECT_EQ(b->entries().search().text(), "oun")
      << "the keys move the highlight, not the text cursor";
  EXPECT_EQ(b->entries().list().chosen(), std::optional<std::size_t>(1));
  b->input(RawEvent::key_named(0, "Enter", true), state);
  EXPECT_EQ(state.session().name, "Roundabout");
}

TEST_F(BrowserTest, OneClickLoadsAndTheBrowserStaysOpen) {
  auto b = open();
  EXPECT_EQ(click_preset(*b, "Round").kind(), Kind::Redraw);
  EXPECT_EQ(state.session().name, "Round");
  EXPECT_EQ(state.session().place, Place::factory("Bass"));
  // The parameter itself has changed, not just the name in the session.
  EXPECT_FLOAT_EQ(values()[0], 0.2f);

  click_place(*b, "   Drums");
  // update is deliberately not called after this, so the row is still listed and can be clicked.
  ASSERT_TRUE(store().remove(PresetPath::of("Drums", "Kick")));  // gone behind the browser's back
  EXPECT_EQ(click_preset(*b, "Kick").kind(), Kind::Redraw);
  EXPECT_EQ(b->footer().status_text(), "\u201cKick\u201d has gone");
  // A failed load leaves the session as it was, with the earlier preset still named.
  EXPECT_EQ(state.session().name, "Round") << "nothing loaded";
  EXPECT_EQ(click_preset(*b, "Snare").kind(), Kind::Redraw);
  EXPECT_EQ(b->footer().status_text(), std::nullopt) << "a load clears the message";
  EXPECT_EQ(state.session().place, Place::user("Drums"));
}

TEST_F(BrowserTest, RenamingThePresetInTheFieldRenamesItInTheEditorToo) {
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  auto b = open();
  // The browser opens on Drums because Kick is loaded, so row 0 is Kick.
  PanelPtr menu = menu_of(*b, b->entries().list().row(0));
  EXPECT_EQ(dynamic_cast<List&>(*menu).items(),
            (std::vector<std::string>{"Rename", "Move to…", "Delete"}));
  Reply renaming = pick(*menu, "Rename");
  // The field takes the place of the menu rather than lying on top of it, so closing it leads
  // straight back to the browser.
  ASSERT_EQ(renaming.kind(), Kind::Replace);
  PanelPtr field = renaming.take_panel();
  EXPECT_EQ(field->rect().w, b->entries().list().rect().w);
  EXPECT_EQ(field->rect().h, 18.0f);

  // A slash is not allowed in a name.
  type(*field, "Sn/are");
  EXPECT_EQ(enter(*field).kind(), Kind::Redraw) << "a refused name keeps the field open";
  ASSERT_TRUE(b->footer().status_text().has_value());
  // The field set the message, not an event sent to the browser, so the browser has to ask for its
  // own repaint at the next update.
  EXPECT_EQ(b->update(state).kind(), Kind::Redraw) << "the message shows in the status line";

  // The spaces around the name are dropped before it is stored: the preset becomes Boom.
  dynamic_cast<TextField&>(*field).set_text("  Boom ");
  EXPECT_EQ(enter(*field).kind(), Kind::Close);
  EXPECT_EQ(state.session().name, "Boom");
  EXPECT_EQ(b->footer().status_text(), std::nullopt);
  // The first update rebuilds the list after the rename. The one further down finds nothing new,
  // which shows that an idle browser does not repaint on every sync.
  EXPECT_EQ(b->update(state).kind(), Kind::Redraw);
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Boom", "Snare"}));
  EXPECT_EQ(b->update(state).kind(), Kind::Nothing);
}

TEST_F(BrowserTest, FactoryPresetsAndTheTopLevelHaveNoMenu) {
  auto b = open();
  const Rect row = b->entries().list().row(0);
  b->input(RawEvent::move(0, row.x + row.w - 10, cy(row)), state);
  // Checked as not being a Push because the press may still do what a press on any row does; what
  // matters is that no menu comes.
  EXPECT_NE(b->input(RawEvent::press(0, row.x + row.w - 10, cy(row)), state).kind(), Kind::Push);
  const Rect top = b->places().list().row(place_row(*b, "   Uncategorised"));
  b->input(RawEvent::move(0, top.x + top.w - 10, cy(top)), state);
  EXPECT_NE(b->input(RawEvent::press(0, top.x + top.w - 10, cy(top)), state).kind(), Kind::Push);
}

TEST_F(BrowserTest, DeletingTheLoadedPresetAsksFirstAndLeavesSaveAsking) {
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  auto b = open();
  // The menu is a temporary that lives to the end of this statement. That is long enough, because
  // the reply owns the panel it carries.
  Reply confirming = pick(*menu_of(*b, b->entries().list().row(0)), "Delete");
  ASSERT_EQ(confirming.kind(), Kind::Replace);
  PanelPtr confirm = confirming.take_panel();
  // Centred in the browser: 161 + (520 - 260) / 2 is 291 and 64 + (320 - 74) / 2 is 187.
  EXPECT_EQ(confirm->rect(), (Rect{291, 187, 260, 74})) << "260 x 74 over the browser";
  EXPECT_TRUE(store().exists(PresetPath::of("Drums", "Kick"))) << "nothing before confirming";

  EXPECT_EQ(enter(*confirm).kind(), Kind::Close);
  EXPECT_FALSE(store().exists(PresetPath::of("Drums", "Kick")));
  EXPECT_EQ(b->footer().status_text(), "Deleted \u201cKick\u201d");
  EXPECT_EQ(state.session().name, "Kick") << "the field keeps its name";
  // The name without a place is what makes Save ask further down: there is no file left to write
  // over.
  EXPECT_EQ(state.session().place, std::nullopt);
  b->update(state);
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Snare"}));

  Reply save = press_footer(*b, "Save");
  ASSERT_EQ(save.kind(), Kind::Push) << "no place to save to: Save As";
  EXPECT_NE(dynamic_cast<SaveAs*>(save.take_panel().get()), nullptr);
}

TEST_F(BrowserTest, DeletingAFolderSaysHowManyPresetsGoWithIt) {
  // Gives the three folders none, one and two presets, one for each wording of the question.
  put("Keys", "Organ", 0.3f);
  ASSERT_TRUE(store().add_folder("Empty"));
  struct Case {
    std::string folder;
    std::string question;
  };
  const Case cases[] = {
      {"Empty", "Delete \u201cEmpty\u201d?"},
      {"Keys", "Delete \u201cKeys\u201d and its preset?"},
      {"Drums", "Delete \u201cDrums\u201d and its 2 presets?"},
  };
  // Kick lives in the folder that is deleted last, so the session's place is still set until the
  // final round.
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  for (const Case& c : cases) {
    // A new browser for each round, while the store carries over what the rounds before deleted.
    auto b = open();
    PanelPtr menu = menu_of(*b, b->places().list().row(place_row(*b, "   " + c.folder)));
    EXPECT_EQ(dynamic_cast<List&>(*menu).items(), (std::vector<std::string>{"Rename", "Delete"}));
    PanelPtr confirm = pick(*menu, "Delete").take_panel();
    EXPECT_EQ(dynamic_cast<Confirm&>(*confirm).message(), c.question);
    EXPECT_EQ(enter(*confirm).kind(), Kind::Close);
    EXPECT_EQ(b->footer().status_text(), "Deleted \u201c" + c.folder + "\u201d");
    EXPECT_EQ(b->update(state).kind(), Kind::Redraw);
    EXPECT_EQ(std::count(b->places().list().items().begin(), b->places().list().items().end(),
                         "   " + c.folder),
              0);
  }
  EXPECT_EQ(state.session().place, std::nullopt) << "the loaded preset's folder went";
  // All three folders are gone, which leaves the top level.
  EXPECT_EQ(store().tree().size(), 1u);
}

TEST_F(BrowserTest, RenamingTheShownFolderKeepsShowingIt) {
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  auto b = open();
  PanelPtr field =
      pick(*menu_of(*b, b->places().list().row(place_row(*b, "   Drums"))), "Rename").take_panel();
  dynamic_cast<TextField&>(*field).set_text("Beats");
  EXPECT_EQ(enter(*field).kind(), Kind::Close);
  // The loaded preset's place names its folder, so it has to be changed along with the folder.
  EXPECT_EQ(state.session().place, Place::user("Beats"));
  b->update(state);
  // The browser's selection goes by name as well. Had it stayed on Drums, there would be no such
  // place to show after the update.
  EXPECT_EQ(b->places().selected(), Place::user("Beats"));
  EXPECT_EQ(b->entries().list().items(), (std::vector<std::string>{"Kick", "Snare"}));
}

TEST_F(BrowserTest, MoveToOffersTheUserPlacesAndTheLoadedPresetFollows) {
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  auto b = open();
  PanelPtr places = pick(*menu_of(*b, b->entries().list().row(0)), "Move to…").take_panel();
  // These labels have no indent, unlike the rows of the places column, and factory categories are
  // not among them.
  EXPECT_EQ(dynamic_cast<List&>(*places).items(),
            (std::vector<std::string>{"Uncategorised", "Drums", "Keys"}));
  EXPECT_EQ(pick(*places, "Keys").kind(), Kind::Close);
  EXPECT_TRUE(store().exists(PresetPath::of("Keys", "Kick")));
  EXPECT_EQ(state.session().place, Place::user("Keys"));

  // Now the top level and Keys both hold a Kick.
  put(std::nullopt, "Kick", 0.1f);  // a clash: the store refuses, the message shows
  b->update(state);
  // Shows Keys, so that row 0 below is the Kick that was moved there.
  click_place(*b, "   Keys");
  places = pick(*menu_of(*b, b->entries().list().row(0)), "Move to…").take_panel();
  // The menu closes on a refusal too; the reason is left in the footer, and the preset stays where
  // it was.
  EXPECT_EQ(pick(*places, "Uncategorised").kind(), Kind::Close);
  EXPECT_TRUE(b->footer().status_text().has_value());
  EXPECT_TRUE(store().exists(PresetPath::of("Keys", "Kick")));
}

TEST_F(BrowserTest, NewFolderTakesTheNextFreeNameAndIsShown) {
  auto b = open();
  EXPECT_EQ(click_place(*b, "   + New Folder").kind(), Kind::Redraw);
  EXPECT_EQ(b->places().selected(), Place::user("New Folder"));
  // The name is taken by now, so a number is added, beginning with 2.
  click_place(*b, "   + New Folder");
  EXPECT_EQ(b->places().selected(), Place::user("New Folder 2"));
  EXPECT_EQ(b->entries().list().items(), std::vector<std::string>{});
  // New folders go in ahead of the row that makes them, which stays last.
  EXPECT_EQ(place_row(*b, "   New Folder 2") + 1, place_row(*b, "   + New Folder"));
}

TEST_F(BrowserTest, TheWheelScrollsOnlyTheColumnUnderThePointer) {
  // Enough folders and enough presets to overflow both columns. Without that, a column that
  // ignored the wheel would look the same as one with nowhere to scroll.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(store().add_folder("Folder " + std::to_string(i)));
    put("Drums", "Tom " + std::to_string(i), 0.1f);
  }
  // Opens the browser on Drums, the folder with the long list.
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  using Where = Rect (*)(const PresetBrowser&);
  struct Case {
    const char* over;
    Where where;
    bool places_scroll;
    bool presets_scroll;
  };
  // Lambdas without captures turn into plain function pointers, so each row can name its area and
  // have it measured in the browser of its own round.
  const Case cases[] = {
      {"places", [](const PresetBrowser& b) { return b.places().list().rect(); }, true, false},
      {"presets", [](const PresetBrowser& b) { return b.entries().list().rect(); }, false, true},
      {"status line", [](const PresetBrowser& b) { return b.footer().layout().status; }, false,
       false},
  };
  for (const Case& c : cases) {
    // Opened anew each time, so that no scrolling is left from the round before.
    auto b = open();
    ASSERT_TRUE(b->places().list().scrolls() && b->entries().list().scrolls());
    const Rect r = c.where(*b);
    // One notch of -1 moves a list down, away from scroll 0.
    b->input(RawEvent::wheel(0, cx(r), cy(r), 0, -1), state);
    EXPECT_EQ(b->places().list().scroll() > 0, c.places_scroll) << c.over;
    EXPECT_EQ(b->entries().list().scroll() > 0, c.presets_scroll) << c.over;
  }
}

TEST_F(BrowserTest, DraggingAUserPresetOntoAFolderMovesIt) {
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Snare"));
  auto b = open();
  // Row 1 is Snare, since Drums lists Kick first. The rectangles are taken once and stay good
  // until a preset moves.
  const Rect from = b->entries().list().row(1);
  const Rect keys = b->places().list().row(place_row(*b, "   Keys"));
  const Rect own = b->places().list().row(place_row(*b, "   Drums"));
  const Rect bass = b->places().list().row(place_row(*b, "   Bass"));

  b->input(RawEvent::press(0, from.x + 20, cy(from)), state);
  // Three units from the press at 20, too little to tell a drag from a click.
  b->input(RawEvent::move(0, from.x + 23, cy(from)), state);
  EXPECT_FALSE(b->drag().ghost_rect()) << "not past 4 units yet";
  // The drag goes on over both and its ghost shows, but neither is offered as a target. The
  // pointer ends on Drums, where it is let go below.
  for (const Rect& over : {bass, own}) {
    b->input(RawEvent::move(0, over.x + 20, cy(over)), state);
    EXPECT_TRUE(b->drag().ghost_rect());
    EXPECT_EQ(b->drag().drop_target(b->places()), std::nullopt)
        << "factory places and its own folder take nothing";
  }
  b->input(RawEvent::release(0, own.x + 20, cy(own)), state);
  EXPECT_TRUE(store().exists(PresetPath::of("Drums", "Snare"))) << "dropped on its own folder";

  // The same drag again, this time in one jump that passes the threshold at once.
  b->input(RawEvent::press(0, from.x + 20, cy(from)), state);
  b->input(RawEvent::move(0, keys.x + 20, cy(keys)), state);
  EXPECT_EQ(b->drag().drop_target(b->places()), place_row(*b, "   Keys"));
  EXPECT_EQ(b->input(RawEvent::release(0, keys.x + 20, cy(keys)), state).kind(), Kind::Redraw);
  EXPECT_TRUE(store().exists(PresetPath::of("Keys", "Snare")));
  EXPECT_EQ(state.session().place, Place::user("Keys"));
  // The browser follows the moved preset to its new folder.
  EXPECT_EQ(b->places().selected(), Place::user("Keys"));

  // Bass is a factory category, so its row 0 is a preset that must stay where it is.
  click_place(*b, "   Bass");
  const Rect factory = b->entries().list().row(0);
  b->input(RawEvent::press(0, factory.x + 20, cy(factory)), state);
  b->input(RawEvent::move(0, keys.x + 20, cy(keys)), state);
  EXPECT_FALSE(b->drag().ghost_rect()) << "factory presets cannot be dragged";
}

TEST_F(BrowserTest, FooterOffersFileCommandsOnlyWithAFileServiceAndNeverShare) {
  EXPECT_EQ(footer_labels(*open()),
            (std::vector<std::string>{"Random", "Init", "Save", "Save As…"}));
  auto io = std::make_shared<FakeIo>(false);
  state.set_preset_io(io);
  // Opened after the service is set, because the footer has its file commands only when there is
  // one.
  auto b = open();
  EXPECT_EQ(footer_labels(*b),
            (std::vector<std::string>{"Export", "Import", "Random", "Init", "Save", "Save As…"}));
  const BrowserFooter::Layout f = b->footer().layout();
  // The buttons are packed to the right: the last ends 5 units inside the browser's right edge,
  // and its top is 25 above the bottom edge.
  EXPECT_FLOAT_EQ(f.buttons.back().x + f.buttons.back().w, 161 + 520 - 5);
  EXPECT_FLOAT_EQ(f.buttons.back().y, 64 + 320 - 25);
  EXPECT_LT(f.status.x + f.status.w, f.buttons.front().x) << "the status line stops before them";

  EXPECT_EQ(press_footer(*b, "Import").kind(), Kind::Redraw);
  EXPECT_EQ(io->imports, 1);
  PanelPtr menu = press_footer(*b, "Export").take_panel();
  // The menu stands on top of its button: its bottom edge is the button's top, and its left edge
  // is the button's.
  EXPECT_EQ(menu->rect(), (Rect{f.buttons[0].x, f.buttons[0].y - 42, 150, 42}));
  EXPECT_EQ(pick(*menu, "This preset…").kind(), Kind::Close);
  ASSERT_EQ(io->exports.size(), 1u);
  // Nothing is loaded, so the file is named after Init.
  EXPECT_EQ(io->exports[0].first, "Init.preset");
  EXPECT_EQ(pick(*press_footer(*b, "Export").take_panel(), "All user presets…").kind(),
            Kind::Close);
  ASSERT_EQ(io->exports.size(), 2u);
  EXPECT_EQ(io->exports[1].first, "User presets.presetbank");
  EXPECT_TRUE(is_library(io->exports[1].second));

  // Share comes third, right after Export and Import.
  state.set_preset_io(std::make_shared<FakeIo>(true));
  EXPECT_EQ(footer_labels(*open())[2], "Share") << "only a service that can share offers it";
}

TEST_F(BrowserTest, ExportingAnEmptyStoreSaysSoAndOpensNoDialog) {
  // Removing a folder takes its presets with it, so after Solo goes too there is nothing left to
  // export.
  for (const std::string folder : {"Drums", "Keys"}) ASSERT_TRUE(store().remove_folder(folder));
  ASSERT_TRUE(store().remove(PresetPath::of(std::nullopt, "Solo")));
  auto io = std::make_shared<FakeIo>(false);
  // The export list has to stay empty below, so the service must be present: without one there
  // would be no Export button to press.
  state.set_preset_io(io);
  auto b = open();
  EXPECT_EQ(pick(*press_footer(*b, "Export").take_panel(), "All user presets…").kind(),
            Kind::Close);
  EXPECT_TRUE(io->exports.empty());
  EXPECT_EQ(b->footer().status_text(), "No user presets to export");
}

TEST_F(BrowserTest, FooterCommandsWorkOnTheEditorsPreset) {
  auto b = open();
  // Something has to be loaded first, or Init would have no name to clear.
  click_preset(*b, "Round");
  EXPECT_EQ(press_footer(*b, "Init").kind(), Kind::Redraw);
  EXPECT_EQ(state.session().name, std::nullopt);
  EXPECT_EQ(press_footer(*b, "Random").kind(), Kind::Redraw);
  EXPECT_EQ(state.session().place, std::nullopt);

  click_place(*b, "   Drums");
  click_preset(*b, "Kick");
  // The stored text before the edit, to tell a real write from a message that merely says so.
  const std::optional<std::string> before = store().read(PresetPath::of("Drums", "Kick"));
  turn(0.9f);
  EXPECT_EQ(press_footer(*b, "Save").kind(), Kind::Redraw);
  // A save reports in the editor's program field, not in the browser's status line.
  EXPECT_EQ(state.session().flash, "Saved \u201cKick\u201d");
  EXPECT_NE(store().read(PresetPath::of("Drums", "Kick")), before) << "written in place";
}

TEST_F(BrowserTest, SaveAsProposesTheRandomCategoryAndAsksBeforeReplacing) {
  auto b = open();
  // Lower case on purpose: it must match a folder called Bass later on.
  state.session().random_category = "bass";
  PanelPtr dialog = press_footer(*b, "Save As…").take_panel();
  auto& save_as = dynamic_cast<SaveAs&>(*dialog);
  // Centred like the other dialogs: 161 + (520 - 280) / 2 is 281 and 64 + (320 - 130) / 2 is 159.
  EXPECT_EQ(save_as.rect(), (Rect{281, 159, 280, 130})) << "280 x 130 over the browser";
  EXPECT_EQ(save_as.folder(), "bass") << "no such folder yet: the category itself";
  // From here on the folder as it is spelled in the store is proposed, not the category's own
  // spelling.
  ASSERT_TRUE(store().add_folder("Bass"));
  EXPECT_EQ(dynamic_cast<SaveAs&>(*press_footer(*b, "Save As…").take_panel()).folder(), "Bass")
      << "a folder of that name in any letter case";

  // With a preset loaded, its own folder and name are proposed instead of the category.
  ASSERT_TRUE(state.load_entry(Place::user("Drums"), "Kick"));
  dialog = press_footer(*b, "Save As…").take_panel();
  EXPECT_EQ(dynamic_cast<SaveAs&>(*dialog).folder(), "Drums");
  EXPECT_EQ(dynamic_cast<SaveAs&>(*dialog).name_field().text(), "Kick");
  // Kick exists in Drums already, so saving asks first and hands over the question in place of the
  // dialog.
  Reply asking = dynamic_cast<SaveAs&>(*dialog).save(state);
  ASSERT_EQ(asking.kind(), Kind::Replace);
  PanelPtr confirm = asking.take_panel();
  EXPECT_EQ(dynamic_cast<Confirm&>(*confirm).message(), "Replace \u201cKick\u201d?");
  EXPECT_EQ(enter(*confirm).kind(), Kind::Close);
  EXPECT_EQ(state.session().flash, "Saved \u201cKick\u201d");

  // The test still owns the dialog after the question took its place, so it can be used again.
  auto& renamed = dynamic_cast<SaveAs&>(*dialog);
  type(renamed, "a/b");
  EXPECT_EQ(renamed.save(state).kind(), Kind::Redraw) << "refused names stay in the dialog";
  EXPECT_TRUE(renamed.error().has_value());
}

TEST_F(BrowserTest, OutsideChangesRebuildOnUpdate) {
  auto b = open();
  EXPECT_EQ(b->update(state).kind(), Kind::Nothing);
  // Nothing is loaded yet, so a step forward lands on the first preset, Deep, at row 0 of Bass.
  ASSERT_TRUE(state.step_preset(true));  // the program field's arrow
  EXPECT_EQ(b->update(state).kind(), Kind::Redraw);
  EXPECT_EQ(b->entries().list().chosen(), std::optional<std::size_t>(0));
  EXPECT_EQ(b->update(state).kind(), Kind::Nothing);
}

TEST_F(BrowserTest, DrawsStatusAndDragWhereTheyBelong) {
  auto b = open();
  const Rect r = b->rect();
  // Both scales, so that a mix-up of logical units and pixels shows.
  for (const float scale : {1.0f, 2.0f}) {
    panel_pictures::Picture plain(842, 448, scale);
    b->draw(plain.pixmap, plain.transform);
    // The strip to the left of the browser, stopping one unit short of its edge.
    EXPECT_FALSE(plain.touched({0, 0, r.x - 1, 448})) << "nothing outside the browser";
    // Bass has two rows, so this point lies below them and above the footer buttons and shows the
    // bare background.
    EXPECT_EQ(plain.at(cx(b->entries().list().rect()), r.y + r.h - 40),
              weftline_core::pixel(24, 24, 27, 255));

    b->say("Deleted \u201cKick\u201d");
    panel_pictures::Picture status(842, 448, scale);
    b->draw(status.pixmap, status.transform);
    status.keep("browser_status");
    // The picture without the message is the reference: setting it may change pixels in the status
    // line and nowhere else.
    EXPECT_TRUE(panel_pictures::differ_only_inside(plain, status, b->footer().layout().status));
    // Cleared, so the plain picture of the next scale has no message in it.
    b->say(std::nullopt);
  }
}

}  // namespace
}  // namespace weftline
