// Loading user presets from the directory store into the editor: a preset that is gone and one
// that is there but unusable fail with different texts, both naming the preset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>

#include "test_files.hpp"
#include "weftline/editor.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_host_native/presets.hpp"
#include "weftline_presets/text_file.hpp"

namespace dir_store_load_test {
namespace {

namespace fs = std::filesystem;
using weftline_presets::Place;

// The default of 0.5 differs from the 0.25 that LOADED gives p1, so the value check can tell a
// real load from an untouched parameter.
const std::array<weftline_model::ParamSpec, 1> SPECS = {
    weftline_model::ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
};
const weftline_core::Layout LAYOUT{{}, {}, 842, 448};

constexpr std::string_view LOADED = "# weftline preset\nformat = 1\nname = Loaded\np1 = 0.25\n";

// A sparse file of `bytes` bytes: the size is what matters, not the contents.
void put_sized(const fs::path& file, off_t bytes) {
  // A failed ASSERT here returns from this helper only; the calling test carries on.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, bytes), 0);
  ::close(fd);
}

// An editor over a directory store on a fresh temporary directory, with no factory presets.
class DirStoreLoadTest : public ::testing::Test {
 protected:
  // The editor state already exists when this runs, built by the member initializers without
  // presets. The store is handed over here because it needs the directory, and the assertion
  // returns before a store could be made on an empty path.
  void SetUp() override {
    root = weftline_host_native::test_files::make_temp_dir("dir_store_load_test");
    ASSERT_FALSE(root.empty());
    state.set_presets(std::make_unique<weftline_host_native::DirStore>(root), {});
  }
  void TearDown() override { fs::remove_all(root); }

  // Static because it runs as a member initializer, before the fixture is complete. The bridge
  // starts with the one parameter at its default.
  static weftline_bridge::Bridge make_bridge() {
    const std::array<float, 1> defaults = {SPECS[0].default_value};
    return weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
  }

  fs::path root;
  // Must stay declared before state: members are initialized in declaration order, and state's
  // initializer moves the editor end out of this bridge.
  weftline_bridge::Bridge bridge = make_bridge();
  weftline::EditorState state{
      LAYOUT, SPECS, {}, std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor))};
};

struct LoadCase {
  const char* what;
  // nullopt means the preset lies directly in the root, not in a subfolder.
  std::optional<std::string> folder;
  std::string name;
  std::function<void(const fs::path& root)> make;  // puts the preset's file in place, if any
  std::string failure;                             // empty: the preset loads
};

// The cases share one root, so files from earlier cases stay in place; each case uses its own
// preset name to keep them from interfering.
TEST_F(DirStoreLoadTest, AnUnusablePresetSaysWhyAndAMissingOneHasGone) {
  const auto huge = [](const fs::path& root) {
    // The smallest size that must be refused: one byte more than the limit.
    put_sized(root / "Huge.preset", static_cast<off_t>(weftline_presets::MAX_PRESET_BYTES) + 1);
  };
  const std::vector<LoadCase> cases = {
      {"a preset text", std::nullopt, "Loaded",
       [](const fs::path& root) {
         weftline_host_native::test_files::put(root / "Loaded.preset", LOADED);
       },
       ""},
      {"missing", std::nullopt, "Gone", nullptr, "\u201cGone\u201d has gone"},
      {"missing with its folder", "Leads", "Lead", nullptr, "\u201cLead\u201d has gone"},
      {"one byte over the limit", std::nullopt, "Huge", huge,
       "\u201cHuge\u201d is larger than 1 MB"},
      {"not UTF-8", "Keys", "Latin",
       [](const fs::path& root) {
         fs::create_directories(root / "Keys");
         // The byte 0xE9 opens a three-byte UTF-8 sequence, but a newline follows instead of a
         // continuation byte, so the text is invalid.
         weftline_host_native::test_files::put(root / "Keys" / "Latin.preset", "name = Caf\xe9\n");
       },
       "\u201cLatin\u201d is not UTF-8 text"},
      {"a directory in the file's place", std::nullopt, "Folded",
       [](const fs::path& root) { fs::create_directories(root / "Folded.preset"); },
       "\u201cFolded\u201d is not a file"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.make) c.make(root);
    // Resets the session to known values before each case. Without this, the name left by the
    // successful first case would remain, and the checks after a failed load would have nothing
    // fixed to compare with.
    state.session().name = "Before";
    state.session().place = Place::factory("Bass");
    const weftline_model::Status loaded = state.load_entry(Place::user(c.folder), c.name);
    if (c.failure.empty()) {
      ASSERT_TRUE(loaded) << loaded.error();
      EXPECT_EQ(state.session().name, c.name);
      // Exact comparison works because 0.25 has an exact float representation.
      EXPECT_EQ(state.model().value(0), 0.25f);
      continue;
    }
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), c.failure);
    EXPECT_EQ(state.session().name, "Before") << "a failed load changes nothing";
    EXPECT_EQ(state.session().place, Place::factory("Bass"));
  }
}

TEST_F(DirStoreLoadTest, SteppingOntoAnOversizedPresetSaysSo) {
  // This is the only preset in the store and the fixture supplies no factory presets, so a step
  // has nothing else to land on. The braces make the shift happen in off_t.
  put_sized(root / "Huge.preset", off_t{1} << 30);
  const weftline_model::Status stepped = state.step_preset(true);
  ASSERT_FALSE(stepped);
  EXPECT_EQ(stepped.error(), "\u201cHuge\u201d is larger than 1 MB");
}

}  // namespace
}  // namespace dir_store_load_test
