// "clap.context-menu" through the built plug-in: our items for a parameter and for the whole
// editor, and what they do.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugin_fixture.hpp"
#include "weftline_host/events.hpp"

namespace {

using Item = weftline_host::Plugin::MenuItem;

// Acts as a host would: it asks for a target's items, picks one by its label, passes that item's
// action id back and reads the parameter both directly and from the events of a flush. The two
// lookup helpers fetch the menu anew on each call, so enabled flags and ids reflect the state at
// that moment. In the parameter test each step starts from what the step before left, so the order
// of preset, reset, undo and redo matters.
class ContextMenuTest : public PluginTest {
 protected:
  std::vector<std::pair<std::string, bool>> items(const clap_context_menu_target_t& target) {
    std::vector<std::pair<std::string, bool>> out;
    const auto menu = plugin->menu_items(target).value_or(std::vector<Item>{});
    for (const Item& item : menu) {
      out.emplace_back(item.label, item.enabled);
    }
    return out;
  }
  // Takes the first item whose label matches, enabled or not. A refused target and a missing label
  // both give CLAP_INVALID_ID.
  clap_id action(const clap_context_menu_target_t& target, const std::string& label) {
    const auto menu = plugin->menu_items(target).value_or(std::vector<Item>{});
    for (const Item& item : menu) {
      if (item.label == label) return item.action;
    }
    return CLAP_INVALID_ID;
  }
  // The values the plug-in hands the host at a flush, by id.
  std::map<clap_id, double> flushed() {
    weftline_host::EventList none;
    weftline_host::OutputEvents out;
    plugin->flush(none.all(), &out);
    return weftline_host::last_param_values(out);
  }
};

TEST_F(ContextMenuTest, AParametersMenuResetsItAsOneUndoStepAndTheHostHearsEveryChange) {
  const clap_id low_pass = id("Low Pass");
  const clap_context_menu_target_t target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, low_pass};
  const double default_value = *plugin->param_value(low_pass);
  EXPECT_EQ(items(target), (std::vector<std::pair<std::string, bool>>{
                               {"Reset to default", false}, {"Undo", false}, {"Redo", false}}));

  // A preset is an undoable change that moves the cutoff.
  ASSERT_TRUE(plugin->load_preset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Bass/Eerie Muffin"));
  const double preset_value = *plugin->param_value(low_pass);
  // The checks below tell reset from undo by these two values, so they must differ for the test to
  // prove anything.
  ASSERT_NE(preset_value, default_value);
  // Collects the preset's own events first, so that they don't mix with those of the reset at the
  // next flush.
  flushed();
  EXPECT_EQ(items(target), (std::vector<std::pair<std::string, bool>>{
                               {"Reset to default", true}, {"Undo", true}, {"Redo", false}}));

  ASSERT_TRUE(plugin->perform_menu(target, action(target, "Reset to default")));
  EXPECT_EQ(*plugin->param_value(low_pass), default_value);
  EXPECT_EQ(flushed()[low_pass], default_value);
  ASSERT_TRUE(plugin->perform_menu(target, action(target, "Undo")));
  EXPECT_EQ(*plugin->param_value(low_pass), preset_value) << "the reset was one step";
  EXPECT_EQ(flushed()[low_pass], preset_value);
  ASSERT_TRUE(plugin->perform_menu(target, action(target, "Redo")));
  EXPECT_EQ(*plugin->param_value(low_pass), default_value);
}

TEST_F(ContextMenuTest, TheEditorsMenuOffersUndoAndRedoAndUnknownTargetsNothing) {
  const clap_context_menu_target_t editor{CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0};
  EXPECT_EQ(items(editor),
            (std::vector<std::pair<std::string, bool>>{{"Undo", false}, {"Redo", false}}));
  EXPECT_FALSE(plugin->menu_items({CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, 9999}));
  // Kind 7 is neither the global nor the parameter kind. A refused target gives an empty optional,
  // not an empty list.
  EXPECT_FALSE(plugin->menu_items({7, 1}));
  EXPECT_FALSE(plugin->perform_menu(editor, 1)) << "no reset without a parameter";
  EXPECT_FALSE(plugin->perform_menu(editor, 42));
}

}  // namespace
