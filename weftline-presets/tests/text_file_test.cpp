// The bounded reader behind every preset and library file: what it refuses, and that a file past
// the limit is refused on its size instead of being read.
#include "weftline_presets/text_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace text_file_test {

namespace fs = std::filesystem;
using weftline_presets::MAX_PRESET_BYTES;
using weftline_presets::read_text_file;
using weftline_presets::TextFileFailure;
using Kind = TextFileFailure::Kind;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "text_file_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path put(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  // A sparse file: its size is what the reader faces, without filling the disk.
  fs::path sparse(const std::string& name, off_t size) {
    const fs::path file = dir / name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return file;
  }

  fs::path dir;
};

std::optional<Kind> failure_of(const fs::path& file, std::size_t max_bytes) {
  const auto read = read_text_file(file, max_bytes);
  if (const auto* failure = std::get_if<TextFileFailure>(&read)) return failure->kind;
  return std::nullopt;
}

TEST_F(TextFileTest, ReadsUpToTheLimitExactly) {
  const std::string text = "name = Pad \xc3\xa4\n";
  const fs::path file = put("Pad.preset", text);
  const auto read = read_text_file(file, text.size());
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), text);
  EXPECT_EQ(failure_of(file, text.size() - 1), Kind::TooLarge);
}

TEST_F(TextFileTest, RefusesWhatIsNoPresetText) {
  fs::create_directory(dir / "Folder.preset");
  ASSERT_EQ(::mkfifo((dir / "Pipe.preset").c_str(), 0600), 0);
  const struct {
    fs::path file;
    Kind kind;
  } cases[] = {
      {dir / "Missing.preset", Kind::System},
      {dir / "Folder.preset", Kind::Directory},
      {dir / "Pipe.preset", Kind::NotRegular},  // refused without blocking on the open
      {put("Latin1.preset", "name = Caf\xe9\n"), Kind::NotUtf8},
      // Far past the limit: refused on its size; reading it would take a gigabyte of memory.
      {sparse("Huge.preset", off_t{1} << 30), Kind::TooLarge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(c.file, MAX_PRESET_BYTES), c.kind) << c.file;
  }
  const auto missing = read_text_file(dir / "Missing.preset", MAX_PRESET_BYTES);
  EXPECT_EQ(std::get<TextFileFailure>(missing).code, ENOENT);
}

}  // namespace text_file_test
