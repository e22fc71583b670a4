// The host's view of the 117 parameters: descriptions, texts, values and automation.
#include <cmath>

#include "plugin_fixture.hpp"
#include "zorbel_engine/panel.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;

// Rows count from 0 and ids from 1, so the ids run from 1 to 117, and 0 and 118 name no parameter;
// the tests below use these two as unknown ids.
TEST_F(PluginTest, DescribesEveryRowWithIdRowPlusOne) {
  ASSERT_EQ(plugin->param_count(), 117u);
  int hidden = 0;
  int modulatable = 0;
  for (uint32_t i = 0; i < 117; ++i) {
    const auto info = plugin->param_info(i);
    ASSERT_TRUE(info) << i;
    EXPECT_EQ(info->id, i + 1);
    EXPECT_EQ(info->cookie, nullptr);
    EXPECT_STREQ(info->module, "");
    EXPECT_LE(info->min_value, info->default_value);
    EXPECT_LE(info->default_value, info->max_value);
    const bool is_hidden = info->flags & CLAP_PARAM_IS_HIDDEN;
    // The two bools must differ, so a row is either hidden or automatable, never both and never
    // neither. With 49 hidden rows, 117 - 49 = 68 are automatable.
    EXPECT_NE(is_hidden, static_cast<bool>(info->flags & CLAP_PARAM_IS_AUTOMATABLE));
    EXPECT_EQ(info->flags & CLAP_PARAM_REQUIRES_PROCESS, 0u);
    // Exactly the rows the voices read from the panel are modulatable, per note id and key.
    constexpr uint32_t PER_VOICE = CLAP_PARAM_IS_MODULATABLE |
                                   CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID |
                                   CLAP_PARAM_IS_MODULATABLE_PER_KEY;
    const bool per_voice = zorbel_engine::voice_mod_index(i) >= 0;
    // The per-channel and per-port bits are in the mask though no row may carry them, so a stray
    // one breaks the equality instead of passing unseen.
    EXPECT_EQ(info->flags & (PER_VOICE | CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL |
                             CLAP_PARAM_IS_MODULATABLE_PER_PORT),
              per_voice ? PER_VOICE : 0u)
        << info->name;
    modulatable += per_voice;
    hidden += is_hidden;
  }
  EXPECT_EQ(hidden, 49);
  EXPECT_EQ(modulatable, 10);
  EXPECT_FALSE(plugin->param_info(117));

  // param_info takes the row, not the id: 116 is the last row, id 117, and row 3 below is id 4.
  const auto fix = plugin->param_info(116);
  EXPECT_STREQ(fix->name, "Fix");
  EXPECT_EQ(fix->flags, CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM | CLAP_PARAM_IS_HIDDEN);
  const auto balance = plugin->param_info(3);
  EXPECT_STREQ(balance->name, "Balance");
  EXPECT_EQ(balance->flags, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE |
                                CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID |
                                CLAP_PARAM_IS_MODULATABLE_PER_KEY);
  EXPECT_EQ(balance->min_value, 0.0);
  EXPECT_EQ(balance->max_value, 1.0);
  EXPECT_EQ(balance->default_value, 0.0);
}

TEST_F(PluginTest, WritesTextsIntoTheHostsBuffer) {
  EXPECT_EQ(plugin->value_to_text(29, 1.0), "0.0 dB");
  // The size counts the terminating null: 3 bytes hold "0." and the terminator, and the shortened
  // text still counts as success. With 1 or 0 bytes no character fits and the call fails.
  EXPECT_EQ(plugin->value_to_text(29, 1.0, 3), "0.");
  EXPECT_FALSE(plugin->value_to_text(29, 1.0, 1));
  EXPECT_FALSE(plugin->value_to_text(29, 1.0, 0));
  EXPECT_EQ(plugin->value_to_text(1, 2.0), "8'");
  EXPECT_FALSE(plugin->value_to_text(0, 1.0));
  EXPECT_FALSE(plugin->value_to_text(118, 1.0));
  // Has to come before the next call: ids 0 and 118 fail without an error in the log, while
  // CLAP_INVALID_ID is logged as one.
  EXPECT_FALSE(host.logged(CLAP_LOG_ERROR));
  EXPECT_FALSE(plugin->value_to_text(CLAP_INVALID_ID, 1.0));
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "Invalid param_id"));
}

TEST_F(PluginTest, ReadsTextsBack) {
  EXPECT_EQ(plugin->text_to_value(1, "16'"), 1.0);
  EXPECT_EQ(plugin->text_to_value(1, "9"), 4.0);
  EXPECT_FALSE(plugin->text_to_value(1, "\xff\xfe"));
  EXPECT_FALSE(plugin->text_to_value(1, "8\xc0\xaf"));  // overlong encoding
  EXPECT_FALSE(plugin->text_to_value(118, "1"));
  EXPECT_FALSE(plugin->text_to_value(CLAP_INVALID_ID, "1"));
  EXPECT_EQ(plugin->text_to_value(29, "-inf"), 0.0);
}

// Every row at min, default and max: the plug-in reads back what it writes.
TEST_F(PluginTest, TextsRoundTripForEveryRow) {
  for (uint32_t i = 0; i < plugin->param_count(); ++i) {
    const auto info = plugin->param_info(i);
    for (double v : {info->min_value, info->default_value, info->max_value}) {
      const auto text = plugin->value_to_text(info->id, v);
      ASSERT_TRUE(text) << info->name << " at " << v;
      const auto back = plugin->text_to_value(info->id, text->c_str());
      ASSERT_TRUE(back) << info->name << ": \"" << *text << "\"";
      // Texts are compared, not values, because a text may hold fewer digits than the value; the
      // value read back has to print the same again.
      EXPECT_EQ(plugin->value_to_text(info->id, *back), text) << info->name;
    }
  }
}

TEST_F(PluginTest, GetValueFollowsHostAutomation) {
  EXPECT_EQ(plugin->param_value(4), 0.0);
  EXPECT_FALSE(plugin->param_value(0));
  EXPECT_FALSE(plugin->param_value(CLAP_INVALID_ID));
  ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
  EventList events;
  // The events for ids 0 and 118 sit among the valid ones, so the checks on ids 6 and 8 also show
  // that an unknown id does not end the handling of the block.
  events.param(10, 4, 0.7).param(20, 0, 0.5).param(20, 118, 0.5).param(30, 6, 1.7).param(40, 8, 0.6);
  AudioOut out(2, 128);
  ASSERT_EQ(plugin->process(128, events.all(), &out), CLAP_PROCESS_CONTINUE);
  // The value comes back in single precision: 0.7f widened to double is not equal to the double
  // 0.7.
  EXPECT_EQ(plugin->param_value(4), static_cast<double>(0.7f));
  EXPECT_EQ(plugin->param_value(6), 1.0);  // toggle clamped
  EXPECT_EQ(plugin->param_value(8), 1.0);  // choice rounded
}

// The instance is not active yet, so flush() and not process() carries the events. The values have
// to change at once and, as the last line checks for id 93, survive activation.
TEST_F(PluginTest, InactiveFlushChangesTheValue) {
  EventList events;
  events.param(0, 30, 10.0).param(0, 93, -6.0);
  weftline_host::OutputEvents out;
  plugin->flush(events.all(), &out);
  EXPECT_EQ(plugin->param_value(30), 10.0);
  EXPECT_EQ(plugin->param_value(93), -6.0);
  ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
  EXPECT_EQ(plugin->param_value(93), -6.0);
}

}  // namespace
