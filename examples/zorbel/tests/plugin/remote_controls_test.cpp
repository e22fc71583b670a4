// Remote-control pages and voice info, as a DAW reads them from the built plug-in.
#include <map>
#include <set>
#include <string>

#include "plugin_fixture.hpp"

namespace {

// Asks the built plug-in for its voice info and remote-control pages and holds the answers against
// its own parameter list. The page test first maps every parameter info by id, so that each id a
// page names can be looked up. The last test calls the extension's function pointers directly, to
// pass arguments out of range.
TEST_F(PluginTest, VoiceInfoTellsTwentyOverlappingVoices) {
  const auto info = plugin->voice_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->voice_count, 20u);
  EXPECT_EQ(info->voice_capacity, 20u);
  EXPECT_EQ(info->flags, CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES);
}

TEST_F(PluginTest, RemotePagesNameOnlyAutomatableParameters) {
  std::map<clap_id, clap_param_info_t> params;
  for (uint32_t i = 0; i < plugin->param_count(); ++i) {
    const auto info = plugin->param_info(i);
    ASSERT_TRUE(info);
    params[info->id] = *info;
  }
  const auto pages = plugin->remote_pages();
  ASSERT_TRUE(pages);
  std::set<clap_id> page_ids;
  std::vector<std::string> names;
  for (const auto& page : *pages) {
    EXPECT_TRUE(page_ids.insert(page.page_id).second) << "page id repeated: " << page.page_id;
    names.push_back(std::string(page.section_name) + " / " + page.page_name);
    EXPECT_FALSE(page.is_for_preset);
    for (const clap_id id : page.param_ids) {
      // An unused slot of a page holds CLAP_INVALID_ID, which names no parameter and would fail
      // the lookup below.
      if (id == CLAP_INVALID_ID) continue;
      // This has to stop the test, as params[id] would insert a zeroed entry for an unknown id.
      ASSERT_TRUE(params.count(id)) << page.page_name << " names id " << id;
      EXPECT_TRUE(params[id].flags & CLAP_PARAM_IS_AUTOMATABLE)
          << page.page_name << ": " << params[id].name;
    }
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Synth / Oscillators", "Synth / Filter & Envelope",
                                      "Synth / Vibrato & Repeat", "Synth / Voices",
                                      "Effects / Chorus", "Effects / Delay", "Effects / Reverb",
                                      "Effects / Output", "Matrix / Mod Depths"}));
  // The matrix page holds the eight depths in slot order.
  for (uint32_t slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(params[pages->back().param_ids[slot]].name,
              "Mod " + std::to_string(slot + 1) + " Depth");
  }
}

TEST_F(PluginTest, RemotePagesPastTheCountAndUnderTheDraftId) {
  const auto* current = plugin->extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
  const auto* draft =
      plugin->extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS_COMPAT);
  ASSERT_NE(current, nullptr);
  // Both ids must give the same struct, so the checks below through `current` hold for the draft
  // id too.
  EXPECT_EQ(draft, current);
  const uint32_t count = current->count(plugin->clap());
  clap_remote_controls_page_t page{};
  // Indices run from 0 to count - 1, so `count` itself is the first one refused.
  EXPECT_FALSE(current->get(plugin->clap(), count, &page));
  EXPECT_FALSE(current->get(plugin->clap(), UINT32_MAX, &page));
  // Index 0 is valid here, so the null page alone must cause the refusal.
  EXPECT_FALSE(current->get(plugin->clap(), 0, nullptr));
  EXPECT_TRUE(host.logged(CLAP_LOG_HOST_MISBEHAVING));
}

}  // namespace
