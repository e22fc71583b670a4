// "clap.param-indication" through the plug-in's own entry: what the host says of a parameter
// reaches the editor state (the controls show it), under the current and the draft id.
#include <gtest/gtest.h>

#include "in_process_fixture.hpp"

namespace {

using Automation = weftline::Indication::Automation;

class ParamIndicationTest : public InProcessTest {
 protected:
  weftline::Indication indication(uint32_t row) {
    auto state = main(plugin).editor.read();
    return state ? state->host_ui().indication(row) : weftline::Indication{};
  }
};

TEST_F(ParamIndicationTest, MappingAndAutomationReachTheEditorState) {
  for (const char* id : {CLAP_EXT_PARAM_INDICATION, CLAP_EXT_PARAM_INDICATION_COMPAT}) {
    const auto* ext = extension<clap_plugin_param_indication_t>(plugin, id);
    ASSERT_NE(ext, nullptr) << id;
  }
  const auto* ext =
      extension<clap_plugin_param_indication_t>(plugin, CLAP_EXT_PARAM_INDICATION);
  const clap_color_t teal{255, 0, 128, 128};
  ext->set_mapping(plugin, 10, true, &teal, "Knob 3", "MIDI CC 73");  // id 10: row 9, Low Pass
  ext->set_automation(plugin, 10, CLAP_PARAM_INDICATION_AUTOMATION_RECORDING, nullptr);
  weftline::Indication expected;
  expected.mapped = true;
  expected.mapping_colour = weftline_core::rgb8(0, 128, 128);
  expected.automation = Automation::Recording;
  EXPECT_EQ(indication(9), expected);

  ext->set_mapping(plugin, 10, false, &teal, nullptr, nullptr);
  ext->set_automation(plugin, 10, 17, &teal);  // a state this build does not know: none
  EXPECT_EQ(indication(9), weftline::Indication{});
  ext->set_automation(plugin, 9999, CLAP_PARAM_INDICATION_AUTOMATION_PLAYING, nullptr);
  {
    auto state = main(plugin).editor.write();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->host_ui().take_indicated(), std::vector<uint32_t>{9}) << "an unknown id changes nothing";
  }
}

}  // namespace
