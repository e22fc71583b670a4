// The embedded face arrives intact: a TrueType header, and the pinned file's bytes.
#include <gtest/gtest.h>

#include "weftline_text/jost_medium.hpp"

TEST(JostMedium, IsTheTrueTypeFile) {
  const auto& f = weftline_text::JOST_MEDIUM;
  ASSERT_EQ(f.size(), 61652u);
  EXPECT_EQ(f[0], 0x00);  // sfnt version 1.0
  EXPECT_EQ(f[1], 0x01);
  EXPECT_EQ(f[2], 0x00);
  EXPECT_EQ(f[3], 0x00);
}
