// Where the standalone keeps its sound, and the file's round trip, damage and size limit.
#include "state_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using polyzorbel::MAX_STATE_BYTES;

// Sets an environment variable for one scope (none: unset), restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the setenv below may overwrite or free what getenv pointed to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    // The optional tells a variable that was set but empty from one that was not set: the first is
    // set back to empty, the second removed.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

class StateFileTest : public ::testing::Test {
 protected:
  ScratchDir scratch{"polyzorbel-state"};
  // Initialised from `scratch`, so it has to be declared after it.
  const fs::path dir = scratch.path();
};

// XDG_STATE_HOME counts only as an absolute path. Unset, empty or relative, it gives way to
// .local/state under HOME, and if HOME is not absolute either there is no path at all.
TEST(StandaloneStatePath, FollowsTheXdgStateFolder) {
  struct Case {
    const char* state_home;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/x/state", "/home/u", fs::path("/x/state/poly-zorbel/standalone.state")},
      {nullptr, "/home/u", fs::path("/home/u/.local/state/poly-zorbel/standalone.state")},
      {"", "/home/u", fs::path("/home/u/.local/state/poly-zorbel/standalone.state")},
      {"relative/state", "/home/u", fs::path("/home/u/.local/state/poly-zorbel/standalone.state")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "relative", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both variables are restored at the end of each round, so no case inherits another's
    // settings.
    ScopedEnv state("XDG_STATE_HOME", c.state_home);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(polyzorbel::standalone_state_path(), c.expected)
        << (c.state_home ? c.state_home : "unset") << ", " << (c.home ? c.home : "unset");
  }
}

TEST_F(StateFileTest, RoundTripsMakingTheFolderAndSetsADamagedFileAside) {
  const fs::path file = dir / "poly-zorbel" / "standalone.state";
  // A missing file is a success without a value, which keeps a first start apart from a read that
  // failed.
  const auto missing = polyzorbel::read_state(file);
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_FALSE(missing->has_value());

  // The 0 and 255 would show up any handling of the contents as text.
  const std::vector<uint8_t> bytes = {'W', 'F', 'T', 'L', 0, 1, 2, 255};
  ASSERT_TRUE(polyzorbel::write_state(file, bytes).ok());
  const auto read = polyzorbel::read_state(file);
  ASSERT_TRUE(read.ok()) << read.error();
  // The first star opens the result, the second the optional inside it.
  EXPECT_EQ(**read, bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1)
      << "no temporary file left behind";

  const auto moved = polyzorbel::set_aside(file);
  ASSERT_TRUE(moved.ok()) << moved.error();
  // The suffix goes after the whole file name, giving standalone.state.bad, and the contents move
  // along unchanged.
  EXPECT_EQ(*moved, fs::path(file.string() + ".bad"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(**polyzorbel::read_state(*moved), bytes);
}

TEST_F(StateFileTest, ReadsNoMoreThanOneByteBeyondTheLimit) {
  const fs::path file = dir / "huge.state";
  std::ofstream(file, std::ios::binary) << std::string(MAX_STATE_BYTES + 100, 'x');
  const auto read = polyzorbel::read_state(file);
  ASSERT_TRUE(read.ok()) << read.error();
  // The file is 100 bytes over the limit but the read stops at one. That extra byte tells a file
  // that is too large from one exactly at the limit, without loading the rest.
  EXPECT_EQ((*read)->size(), MAX_STATE_BYTES + 1);
}

TEST_F(StateFileTest, AFolderInTheWayIsAnError) {
  const fs::path file = dir / "blocked" / "standalone.state";
  // A plain file takes the folder's name, so the folder cannot be made; the error must name this
  // path.
  std::ofstream(dir / "blocked") << "a file where the folder should be";
  const auto written = polyzorbel::write_state(file, {1, 2, 3});
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find((dir / "blocked").string()), std::string::npos) << written.error();
}

}  // namespace
