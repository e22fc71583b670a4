// The state chunk on its own: layout of a saved chunk, reading older versions, refusing bad input,
// zoom snapping and the text rules of the UI pairs.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "weftline_shell/state.hpp"
#include "weftline_core/utf8.hpp"

namespace {

// Checks the state chunk mostly against bytes assembled here by hand, so a layout mistake made
// alike in encode and decode still shows. u32, f32, text and chunk build the input; decoded and
// error_of pass it to decode, the first expecting a state and the second giving back the message.
// Both look ids up in the same map built from TABLE. Cutting and repairing text are also tested by
// calling their functions directly.
constexpr std::string_view MODES[] = {"Lin", "Geo", "Rnd"};
// Ids differ from rows on purpose of the checks below: id 1 is row 0 and id 10 is row 3, so a
// mix-up of the two fails. Ids 0 and 4 must stay unused, as a test takes them for unknown ones.
const std::array<weftline_model::ParamSpec, 4> TABLE = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
    weftline_model::ParamSpec::toggle("Power", 0.0f).id(2),
    weftline_model::ParamSpec::choice("Mode", MODES, 0.0f).hidden().id(3),
    weftline_model::ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f).with_unit("dB", 1).id(10),
};

using weftline_shell::DecodedState;
using weftline_shell::DecodeError;
using Bytes = std::vector<uint8_t>;

const weftline_shell::ParamIds& ids() {
  static const auto built = weftline_shell::ParamIds::build(TABLE);
  return built.value();
}

void u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void f32(Bytes& b, float v) { u32(b, std::bit_cast<uint32_t>(v)); }
// Writes t as given, without the cut encode makes; the length keeps 16 bits, so t must be at most
// 65535 bytes.
void text(Bytes& b, std::string_view t) {
  b.push_back(static_cast<uint8_t>(t.size()));
  b.push_back(static_cast<uint8_t>(t.size() >> 8));
  b.insert(b.end(), t.begin(), t.end());
}
// A chunk of the given version with (id, value) records.
Bytes chunk(uint32_t version, std::vector<std::pair<uint32_t, float>> records) {
  Bytes b = {'W', 'F', 'T', 'L'};
  u32(b, version);
  u32(b, static_cast<uint32_t>(records.size()));
  for (auto [id, value] : records) {
    u32(b, id);
    f32(b, value);
  }
  // Stops after the records whatever the version: the caller appends the zoom for version 2, and
  // the zoom, pair count and pairs for version 3.
  return b;
}

// n must not exceed the size, or the subtraction wraps.
Bytes drop(Bytes bytes, std::size_t n) {
  bytes.resize(bytes.size() - n);
  return bytes;
}

DecodedState decoded(const Bytes& bytes) {
  auto result = weftline_shell::decode(bytes, ids());
  // Records the failure without ending the test, so callers go on with an empty state.
  if (auto* e = std::get_if<DecodeError>(&result)) ADD_FAILURE() << e->message();
  return std::holds_alternative<DecodedState>(result) ? std::get<DecodedState>(result) : DecodedState{};
}

std::string error_of(const Bytes& bytes) {
  auto result = weftline_shell::decode(bytes, ids());
  if (auto* e = std::get_if<DecodeError>(&result)) return e->message();
  return "decoded";
}

TEST(StateChunk, EncodesHeaderRecordsZoomAndPairs) {
  const std::vector<float> values = {0.25f, 1.0f, 2.0f, -6.0f};
  const Bytes bytes = weftline_shell::encode(TABLE, values,
                                            {{"page.fx", "2"}, {"preset.name", "Ä"}}, 1.5f);
  Bytes expected = chunk(3, {{1, 0.25f}, {2, 1.0f}, {3, 2.0f}, {10, -6.0f}});
  f32(expected, 1.5f);
  u32(expected, 2);
  text(expected, "page.fx");
  text(expected, "2");
  text(expected, "preset.name");
  text(expected, "Ä");
  EXPECT_EQ(bytes, expected);
  const DecodedState back = decoded(bytes);
  // The first number is now the row, no longer the id: the record saved under 10 comes back as 3.
  EXPECT_EQ(back.values, (std::vector<std::pair<uint32_t, float>>{{0, 0.25f}, {1, 1.0f}, {2, 2.0f}, {3, -6.0f}}));
  EXPECT_EQ(back.zoom, 1.5f);
  EXPECT_EQ(back.ui, (weftline::UiPairs{{"page.fx", "2"}, {"preset.name", "Ä"}}));
}

TEST(StateChunk, ReadsEarlierVersions) {
  const DecodedState v1 = decoded(chunk(1, {{2, 1.0f}, {10, 3.0f}}));
  EXPECT_EQ(v1.values, (std::vector<std::pair<uint32_t, float>>{{1, 1.0f}, {3, 3.0f}}));
  EXPECT_EQ(v1.zoom, std::nullopt);
  EXPECT_TRUE(v1.ui.empty());

  Bytes v2 = chunk(2, {{1, 0.5f}});
  f32(v2, 2.0f);
  v2.push_back(0xAA);  // whatever follows the last field is ignored
  const DecodedState two = decoded(v2);
  EXPECT_EQ(two.zoom, 2.0f);
  EXPECT_TRUE(two.ui.empty());
}

TEST(StateChunk, SkipsRecordsOfUnknownIds) {
  // NO_ID is dropped before the lookup, 0 lies below the smallest id and 4 falls in the gap before
  // 10; only id 3 survives, as row 2.
  const DecodedState d = decoded(chunk(1, {{weftline_shell::NO_ID, 1.0f}, {0, 1.0f}, {4, 1.0f}, {3, 1.0f}}));
  EXPECT_EQ(d.values, (std::vector<std::pair<uint32_t, float>>{{2, 1.0f}}));
}

TEST(StateChunk, RefusesBadMagicTruncationAndNewerVersions) {
  // The whole chunk is 40 bytes: 12 of header, 8 of record, 4 of zoom, 4 of pair count, 9 for the
  // key and 3 for the value. Dropping 14 leaves 26, which ends halfway through the pair count.
  Bytes v3 = chunk(3, {{1, 0.5f}});
  f32(v3, 1.0f);
  u32(v3, 1);
  text(v3, "page.fx");
  text(v3, "1");
  // Proves the uncut chunk loads, so the shortened copies below can fail only because of the cut.
  ASSERT_EQ(error_of(v3), "decoded");
  // Must stay one above STATE_VERSION; raising that constant means changing this case and the
  // expected messages.
  Bytes newer = chunk(4, {});
  Bytes huge_count = chunk(1, {});
  // Bytes 8 to 11 hold the record count, here 0xFFFFFFFF with no record behind it; decode has to
  // refuse it before looping.
  huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = 0xFF;
  struct Case {
    Bytes bytes;
    std::string message;
  };
  // The magic is checked before the length, so empty and three-byte inputs report bad magic, not
  // truncation.
  const std::vector<Case> cases = {
      {{'W', 'F', 'T'}, "not weftline state (bad magic)"},
      {{}, "not weftline state (bad magic)"},
      {{'w', 'f', 't', 'l', 3, 0, 0, 0, 0, 0, 0, 0}, "not weftline state (bad magic)"},
      {{'W', 'F', 'T', 'L', 3, 0, 0, 0}, "state is truncated"},
      {newer, "state version 4 is newer than this build supports (3)"},
      {chunk(0, {}), "state version 0 is unknown (this build reads versions 1 to 3)"},
      {drop(chunk(1, {{1, 0.5f}}), 1), "state is truncated"},
      {chunk(2, {{1, 0.5f}}), "state is truncated"},  // no zoom
      {huge_count, "state is truncated"},
      {drop(v3, 1), "state is truncated"},   // inside the last text
      {drop(v3, 3), "state is truncated"},   // inside a length
      {drop(v3, 14), "state is truncated"},  // inside the pair count
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.bytes), c.message) << c.bytes.size() << " bytes";
}

TEST(StateChunk, SnapsTheZoomToAStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.875 lies midway between 0.75 and 1.0 and goes to the lower step; values beyond the ends go
  // to 0.75 or 2.0, and non-finite ones leave the zoom unset.
  const std::vector<std::pair<float, std::optional<float>>> cases = {
      {1.1f, 1.0f}, {0.875f, 0.75f}, {1.3f, 1.25f}, {5.0f, 2.0f}, {-1.0f, 0.75f},
      {nan, std::nullopt}, {std::numeric_limits<float>::infinity(), std::nullopt},
  };
  for (const auto& [zoom, expected] : cases) {
    Bytes b = chunk(2, {});
    f32(b, zoom);
    EXPECT_EQ(decoded(b).zoom, expected) << zoom;
  }
}

TEST(StateChunk, LongTextsAreCutOnACharacterBoundary) {
  // The key has 65537 bytes and the limit of 65535 falls after the first byte of the last
  // character, so the cut moves back to 65534.
  std::string key(65534, 'k');
  key += "\xE2\x82\xAC";  // a three-byte character straddling the limit
  const std::string value(70000, 'v');
  const Bytes bytes = weftline_shell::encode({}, {}, {{key, value}}, 1.0f);
  const DecodedState back = decoded(bytes);
  ASSERT_EQ(back.ui.size(), 1u);
  EXPECT_EQ(back.ui[0].first, std::string(65534, 'k'));
  // Single-byte characters need no step back, so the value fills the limit, the largest length two
  // bytes can hold.
  EXPECT_EQ(back.ui[0].second.size(), 65535u);

  EXPECT_EQ(weftline_shell::cut_on_character("a\xC3\xA4", 2), "a");
  EXPECT_EQ(weftline_shell::cut_on_character("a\xC3\xA4", 3), "a\xC3\xA4");
  EXPECT_EQ(weftline_shell::cut_on_character("\xF0\x9F\x8E\xB9x", 3), "");
  // Three steps back from 4 reach 1, still a continuation byte, so the cut returns to the limit.
  EXPECT_EQ(weftline_shell::cut_on_character("\x80\x80\x80\x80\x80", 4), "\x80\x80\x80\x80");
}

TEST(StateChunk, InvalidUtf8BecomesReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  // Bytes that start a valid character but break off share one replacement, as E2 82 does. ED A0
  // 80 gives three, because A0 may not follow ED and neither A0 nor 80 can start a character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xC3\xA4\xF0\x9F\x8E\xB9", "\xC3\xA4\xF0\x9F\x8E\xB9"},
      {"a\xFF" "b", "a" + R + "b"},
      {"\xE2\x82" "A", R + "A"},          // a broken sequence is one replacement
      {"\xC0\xAF", R + R},                // overlong: neither byte can start or continue
      {"\xED\xA0\x80", R + R + R},        // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xF0\x9F\x8E", R},
      {"\x80", R},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(weftline_core::valid_utf8(in), out) << in;

  // Damaged text inside a chunk is repaired while decoding and does not make decode refuse the
  // state.
  Bytes b = chunk(3, {});
  f32(b, 1.0f);
  u32(b, 1);
  text(b, "preset.name");
  text(b, "Pad \xFF");
  EXPECT_EQ(decoded(b).ui[0].second, "Pad " + R);
}

}  // namespace
