// The descriptor owner closes exactly once: at scope end, on close(), or after a move, never twice.
#include "weftline_presets/fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace fd_test {

using weftline_presets::Fd;

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Fd, ClosesWhenTheOwnerGoes) {
  int raw = -1;
  {
    const Fd fd(open_null());
    raw = fd.get();
    ASSERT_GE(raw, 0);
    EXPECT_TRUE(is_open(raw));
  }
  EXPECT_FALSE(is_open(raw));
}

TEST(Fd, CloseReportsOnceAndLeavesNothingToCloseAgain) {
  Fd fd(open_null());
  const int raw = fd.get();
  EXPECT_TRUE(fd.close());
  EXPECT_FALSE(is_open(raw));
  EXPECT_EQ(fd.get(), -1);
  // A descriptor opened now may reuse the number; the spent owner must not close it.
  const Fd reused(open_null());
  EXPECT_FALSE(fd.close());
  EXPECT_TRUE(is_open(reused.get()));
}

TEST(Fd, MoveHandsOverOwnership) {
  Fd first(open_null());
  const int raw = first.get();
  Fd second(std::move(first));
  EXPECT_EQ(first.get(), -1);  // NOLINT: checking the moved-from state is the point
  EXPECT_EQ(second.get(), raw);
  Fd third(open_null());
  const int replaced = third.get();
  third = std::move(second);
  EXPECT_FALSE(is_open(replaced));
  EXPECT_TRUE(is_open(raw));
  EXPECT_EQ(third.get(), raw);
}

TEST(Fd, AFailedOpenOwnsNothing) {
  Fd fd(::open("/nonexistent/fd_test", O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(fd.get(), -1);
  EXPECT_FALSE(fd.close());
}

}  // namespace fd_test
