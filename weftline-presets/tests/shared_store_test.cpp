// The shared store handle: copies see one store, and a store call reached from inside another
// finds the store busy instead of touching it twice.
#include <gtest/gtest.h>

#include <functional>

#include "weftline_presets/memory_store.hpp"
#include "weftline_presets/shared_store.hpp"

namespace weftline_presets {
namespace {

// A memory store that runs a hook in the middle of its writes and reads, to model a store
// operation that (wrongly) calls back into the shared handle.
class HookedStore final : public PresetStore {
 public:
  std::function<void()> during;

  std::vector<Folder> tree() const override { return inner_.tree(); }
  std::optional<std::string> read(const PresetPath& path) const override {
    run_hook();
    return inner_.read(path);
  }
  Status write(const PresetPath& path, std::string_view text) override {
    run_hook();
    return inner_.write(path, text);
  }
  Status remove(const PresetPath& path) override { return inner_.remove(path); }
  Status add_folder(std::string_view name) override { return inner_.add_folder(name); }
  Status rename_folder(std::string_view a, std::string_view b) override {
    return inner_.rename_folder(a, b);
  }
  Status remove_folder(std::string_view name) override { return inner_.remove_folder(name); }

 private:
  // One level deep: the hook's own store calls do not run it again.
  void run_hook() const {
    if (!during || in_hook_) return;
    in_hook_ = true;
    during();
    in_hook_ = false;
  }

  MemoryStore inner_;
  mutable bool in_hook_ = false;
};

const PresetPath PAD = PresetPath::of(std::nullopt, "Pad");

TEST(SharedStore, CopiesShareOneStore) {
  SharedStore a(std::make_unique<MemoryStore>());
  SharedStore b = a;
  ASSERT_TRUE(a.write(PAD, "text"));
  EXPECT_EQ(b.read(PAD), "text");
  EXPECT_TRUE(b.shares_with(a));
  EXPECT_EQ(*b.create_folder(), "New Folder");
  EXPECT_EQ(a.tree().size(), 2u);
  ASSERT_TRUE(b.rename(PAD, "Pad 2"));
  EXPECT_TRUE(a.exists(PresetPath::of(std::nullopt, "Pad 2")));
  EXPECT_FALSE(SharedStore(std::make_unique<MemoryStore>()).shares_with(a));
}

TEST(SharedStore, NestedCallsFindTheStoreBusy) {
  auto boxed = std::make_unique<HookedStore>();
  HookedStore& hooked = *boxed;
  SharedStore shared(std::move(boxed));
  ASSERT_TRUE(shared.write(PAD, "text"));

  std::optional<std::string> nested_read;
  std::string nested_checked;
  std::string nested_write;
  hooked.during = [&] {
    nested_read = shared.read(PAD);
    const Result<std::string> checked = shared.read_checked(PAD);
    nested_checked = checked ? *checked : checked.error();
    const Status s = shared.write(PresetPath::of(std::nullopt, "Other"), "x");
    nested_write = s.ok() ? "ok" : s.error();
  };
  // Inside a write: neither reading nor writing gets in.
  ASSERT_TRUE(shared.write(PAD, "new"));
  EXPECT_FALSE(nested_read);
  EXPECT_EQ(nested_checked, STORE_BUSY);
  EXPECT_EQ(nested_write, STORE_BUSY);
  // Inside a read: reading is shared, writing still waits its turn.
  nested_read.reset();
  EXPECT_EQ(shared.read(PAD), "new");
  EXPECT_EQ(nested_read, "new");
  EXPECT_EQ(nested_checked, "new");
  EXPECT_EQ(nested_write, STORE_BUSY);
  // Access is released afterwards.
  hooked.during = nullptr;
  EXPECT_TRUE(shared.write(PresetPath::of(std::nullopt, "Other"), "x"));
  EXPECT_FALSE(shared.problem());
}

}  // namespace
}  // namespace weftline_presets
