// A product's remote pages are checked against its parameter table when an instance is built.
#include <gtest/gtest.h>

#include "test_product.hpp"
#include "weftline_clap/instance.hpp"

namespace {

using weftline_shell::RemotePage;
constexpr uint32_t NONE = RemotePage::NO_PARAM;

// An empty `fault` means the pages are valid; otherwise it is the exact message expected.
struct Case {
  const char* what;
  std::vector<RemotePage> pages;
  std::optional<std::string> fault;
};

TEST(RemotePages, FaultsNameThePage) {
  const auto ids =
      weftline_shell::ParamIds::build(test_product::TABLE).value();
  // Parameter 1 sits on both good pages, so a parameter may repeat while a page id may not. Id 3
  // does exist, but its row is hidden from automation and gets its own message. For a repeated
  // page id the later page is blamed: "A" takes id 2 first, so the fault names "B".
  const Case cases[] = {
      {"good pages, empty slots",
       {{"S", "A", 1, {1, 2, 10, NONE, NONE, NONE, NONE, NONE}},
        {"S", "B", 7, {NONE, NONE, NONE, NONE, NONE, NONE, NONE, 1}}},
       std::nullopt},
      {"unknown id",
       {{"S", "A", 1, {1, 4, NONE, NONE, NONE, NONE, NONE, NONE}}},
       "remote page \"A\" names parameter id 4, which does not exist"},
      {"hidden row",
       {{"S", "A", 1, {3, NONE, NONE, NONE, NONE, NONE, NONE, NONE}}},
       "remote page \"A\" names \"Mode\", which the host cannot automate"},
      {"repeated page id",
       {{"S", "A", 2, {1, NONE, NONE, NONE, NONE, NONE, NONE, NONE}},
        {"S", "B", 2, {2, NONE, NONE, NONE, NONE, NONE, NONE, NONE}}},
       "remote page \"B\" repeats page id 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weftline_clap::remote_pages_fault(c.pages, test_product::TABLE, ids), c.fault)
        << c.what;
  }
}

}  // namespace
