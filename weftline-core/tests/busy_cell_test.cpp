// The busy-checked cell: which access is granted while which is held, handles that move, the
// count of writes, copies that share, and cells kept to the thread that made them.
#include "weftline_core/busy_cell.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using weftline_core::BusyCell;
using weftline_core::CellThreads;

// Pins down the access rules of the busy-checked cell: reads may overlap, a write excludes
// everything else, and a refused access comes back as a handle that tests false. An access lasts
// as long as its handle, so the tests use scopes, clear and reset to decide when it is given back.
// A table drives the basic grants; the single tests cover moved handles, write counting, shared
// copies, values built in place and the thread check.
enum class Held { Nothing, Read, Write, TwoReads };

// One row of the table: what is already held, and whether a further read or write is then expected
// to succeed.
struct Case {
  const char* name;
  Held held;
  bool read_granted;
  bool write_granted;
};

// googletest finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BusyCellAccess : public ::testing::TestWithParam<Case> {};

TEST_P(BusyCellAccess, GrantsOnlyWhatTheHeldAccessAllows) {
  const Case& c = GetParam();
  const BusyCell<std::string> cell(std::string("pad"));
  std::vector<BusyCell<std::string>::Read> reads;
  // Optional because most rows hold no write, and because reset can give the access back before
  // the test ends.
  std::optional<BusyCell<std::string>::Write> write;
  if (c.held == Held::Read || c.held == Held::TwoReads) reads.push_back(cell.read());
  if (c.held == Held::TwoReads) reads.push_back(cell.read());
  if (c.held == Held::Write) write.emplace(cell.write());
  // Stops the test if an access that should be held was refused, since the checks below would then
  // prove nothing.
  for (const auto& r : reads) {
    ASSERT_TRUE(r);
  }
  if (write) {
    ASSERT_TRUE(*write);
  }

  // The handle is a temporary that dies with the statement, so this read does not get in the way
  // of the write tried next.
  EXPECT_EQ(bool(cell.read()), c.read_granted);
  EXPECT_EQ(bool(cell.write()), c.write_granted);
  EXPECT_EQ(cell.in_use(), c.held != Held::Nothing);
  EXPECT_EQ(cell.being_modified(), c.held == Held::Write);

  // Whatever was held, once it is given back both kinds are granted again.
  reads.clear();
  // The reads and the write must both be gone before the cell counts as free.
  write.reset();
  EXPECT_FALSE(cell.in_use());
  EXPECT_TRUE(cell.read());
  EXPECT_TRUE(cell.write());
}

INSTANTIATE_TEST_SUITE_P(Held, BusyCellAccess,
                         ::testing::Values(Case{"Nothing", Held::Nothing, true, true},
                                           Case{"ARead", Held::Read, true, false},
                                           Case{"TwoReads", Held::TwoReads, true, false},
                                           Case{"AWrite", Held::Write, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BusyCell, AMovedHandleKeepsTheAccessAndTheEmptyOneGivesNothingBack) {
  const BusyCell<int> cell(1);
  {
    auto first = cell.write();
    auto moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved handle is empty
    ASSERT_TRUE(moved);
    *moved = 2;
    EXPECT_TRUE(cell.being_modified());
  }
  // Two handles have been destroyed but one access was granted: the emptied one must not give it
  // back a second time.
  EXPECT_FALSE(cell.in_use());
  {
    auto first = cell.read();
    auto moved = std::move(first);
    // The read now belongs to the moved-to handle and still keeps writers out.
    EXPECT_FALSE(cell.write());
  }
  EXPECT_EQ(*cell.read(), 2);
  EXPECT_TRUE(cell.write());
}

TEST(BusyCell, CountsTheWritesGrantedAndNotTheRefused) {
  const BusyCell<int> cell(0);
  EXPECT_EQ(cell.write_count(), 0u);
  {
    auto w = cell.write();
    EXPECT_FALSE(cell.write());  // refused: not counted
    EXPECT_EQ(cell.write_count(), 1u);
  }
  { auto r = cell.read(); }
  // The read in between left the count at 1.
  EXPECT_EQ(cell.write_count(), 1u);
  { auto w = cell.write(); }
  EXPECT_EQ(cell.write_count(), 2u);
}

TEST(BusyCell, CopiesShareTheValueAndItsAccess) {
  const BusyCell<std::string> a(std::string("saw"));
  const BusyCell<std::string> b = a;
  const BusyCell<std::string> other(std::string("saw"));
  EXPECT_TRUE(b.shares_with(a));
  // An equal string in a separately made cell is not shared: what counts is the cell, not its
  // contents.
  EXPECT_FALSE(other.shares_with(a));
  EXPECT_EQ(a.handles(), 2);
  EXPECT_EQ(other.handles(), 1);
  {
    auto w = b.write();
    *w = "square";
    EXPECT_FALSE(a.read());  // the same value, busy through the other copy
  }
  EXPECT_EQ(*a.read(), "square");
  // The write went through b, yet a reports it, so the count belongs to the shared value.
  EXPECT_EQ(a.write_count(), 1u);
}

// Holds what cannot be moved: the cell makes it in place.
struct Pinned {
  explicit Pinned(int v) : value(v) {}
  // Deleting the copy constructor also keeps the compiler from declaring a move constructor, so
  // the value has to be built where it will stay.
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  int value;
};

TEST(BusyCell, MakesAValueThatCannotMoveInPlace) {
  const BusyCell<Pinned> cell(std::in_place, 7);
  EXPECT_EQ(cell.read()->value, 7);
}

TEST(BusyCell, AMakerCellServesOnlyTheThreadThatMadeIt) {
  const BusyCell<int, CellThreads::Maker> mine(1);
  const BusyCell<int> anyone(1);
  // Each flag starts as the opposite of what is expected, so an assignment that never ran would
  // fail the test.
  bool mine_read = true, mine_written = true, anyone_read = false, anyone_written = false;
  std::thread([&] {
    mine_read = bool(mine.read());
    mine_written = bool(mine.write());
    anyone_read = bool(anyone.read());
    anyone_written = bool(anyone.write());
  }).join();
  // The join above makes the plain bools readable here without a race.
  EXPECT_FALSE(mine_read);
  EXPECT_FALSE(mine_written);
  EXPECT_TRUE(anyone_read);
  EXPECT_TRUE(anyone_written);
  // A write refused because of its thread is not counted either.
  EXPECT_EQ(mine.write_count(), 0u);
  EXPECT_TRUE(mine.write());  // still served here
}

}  // namespace
