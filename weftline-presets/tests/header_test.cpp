// A preset's descriptive lines read without its values agree with the full preset reader.
#include "weftline_presets/header.hpp"

#include <gtest/gtest.h>

#include "weftline_model/preset.hpp"

namespace {

using weftline_presets::read_preset_header;

// The same texts go through read_preset_header() and Preset::parse(), and the two must agree: both
// succeed with equal descriptive fields, or both fail with the same message. The second test marks
// where they may differ, which is in faults from the first value line on. Each case carries a
// label that is printed when it fails.
struct Case {
  const char* what;
  const char* text;
};

TEST(PresetHeader, AgreesWithThePresetReader) {
  const Case cases[] = {
      {"as written",
       "# weftline preset\nformat = 1\nproduct = Poly-Zorbel\nversion = 0.1.7\n"
       "name = Warm # Pad\ncategory = Pad\nauthor = Me\ncomment = soft\np4 = 0.5  # x\n"},
      {"name after the values", "p4 = 0.5\nname = Late\r\n"},
      {"no optional fields", "name =\n"},
      {"no name", "# weftline preset\ncategory = Pad\np1 = 2\n"},
      {"line without =", "# weftline preset\nname = A\njunk\n"},
      {"unknown key", "name = A\nColour = red\n"},
      {"newer format", "format = 2\nname = A\n"},
  };
  for (const Case& c : cases) {
    const auto full = weftline_model::Preset::parse(c.text);
    const auto header = read_preset_header(c.text);
    // The expected outcome comes from the full reader, so a case proves agreement and not that its
    // text is valid.
    ASSERT_EQ(header.ok(), full.ok()) << c.what;
    if (!full.ok()) {
      EXPECT_EQ(header.error(), full.error()) << c.what;
      // After a failure there is no header to look into, so the field checks are skipped.
      continue;
    }
    EXPECT_EQ(header->name, full->name) << c.what;
    EXPECT_EQ(header->category, full->category) << c.what;
    EXPECT_EQ(header->author, full->author) << c.what;
    EXPECT_EQ(header->comment, full->comment) << c.what;
  }
}

TEST(PresetHeader, LeavesValueLinesUnread) {
  // Faults past the first value line belong to loading, not to listing.
  const auto header = read_preset_header("name = A\np4 = loud\nnonsense\n");
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->name, "A");
  // The stray line is left out here, so the failure can only come from the value "loud".
  EXPECT_FALSE(weftline_model::Preset::parse("name = A\np4 = loud\n").ok());
}

}  // namespace
